#include <string>

#include "commands/bank_text.h"
#include "commands/commands.h"
#include "commands/csv_bank.h"
#include "commands/folder_file.h"
#include "commands/gift_writer.h"
#include "commands/json_writer.h"
#include "commands/problem_report.h"
#include "commands/text_bank.h"
#include "qafile/format.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

constexpr const char kFormNames[] = "csv, text, gift or json";

// A row ends as spreadsheets end it; the lines of one field are parted by a LF.
constexpr std::string_view kRowEnd = "\r\n";
// The UTF-8 byte-order mark, by which a spreadsheet opened by a double click knows UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Where authors open CSV files by a double click, the mark is the default.
#ifdef _WIN32
constexpr bool kMarkByDefault = true;
#else
constexpr bool kMarkByDefault = false;
#endif

class Exporter : public QaFileReader::Handler {
 public:
  Exporter(CommandContext& context, const std::string& path)
      : context_(context),
        report_(context, context.err, path, ProblemReport::Bytes::kQuestionFile) {}

  void Problem(const FileProblem& problem) override { Report(problem.line, problem.message); }

  ProblemReport& report() { return report_; }

 protected:
  void Report(int line, const std::string& message) { report_.Problem(line, message); }
  void Out(std::string_view bytes) {
    if (report_.count() == 0) WriteOut(context_, bytes);
  }

  CommandContext& context_;
  std::string text_;

 private:
  ProblemReport report_;
};

class CsvExporter : public Exporter {
 public:
  using Exporter::Exporter;

  void Header(bool mark) {
    text_.clear();
    if (mark) text_ += kUtf8Mark;
    for (int column = 0; column < kColumnCount; ++column) {
      if (column > 0) text_ += ',';
      text_ += ColumnName(column);
    }
    text_ += kRowEnd;
    Out(text_);
  }

  void Record(const EntryBuffers& record, int) override {
    text_.clear();
    field_.clear();
    for (int i = 1; i <= static_cast<int>(record.QuestionCount); ++i) {
      if (i > 1) field_ += '\n';
      AppendBankText(i == 1 ? TextOf(record.QuestionLines[1]) : record.QuestionLines[i], field_);
    }
    Field();
    for (int k = 1; k <= kMaxAnswers; ++k) {
      if (k <= static_cast<int>(record.AnswerCount))
        AppendBankText(TextOf(record.AnswerLines[k]), field_);
      Field();
    }
    field_ = std::to_string(NamedAnswerOf(record.CorrectAnswerLine));
    Field();
    for (int c = 1; c <= static_cast<int>(record.CommentCount); ++c) {
      if (c > 1) field_ += '\n';
      AppendBankText(c == 1 ? TextOf(record.CommentLines[1]) : record.CommentLines[c], field_);
    }
    Field();
    text_.back() = '\r';
    text_ += '\n';
    Out(text_);
  }

 private:
  // The field, quoted when it holds what would end it, and its separator.
  void Field() {
    const bool quoted = field_.find_first_of(",;\"\n") != std::string::npos ||
                        (!field_.empty() && (field_.front() == ' ' || field_.back() == ' '));
    if (!quoted) {
      text_ += field_;
    } else {
      text_ += '"';
      for (const char c : field_) {
        if (c == '"') text_ += '"';
        text_ += c;
      }
      text_ += '"';
    }
    text_ += ',';
    field_.clear();
  }

  std::string field_;
};

class TextExporter : public Exporter {
 public:
  using Exporter::Exporter;

  void Record(const EntryBuffers& record, int first_line) override {
    text_.clear();
    if (records_++ > 0) text_ += kRowEnd;
    // A ninth question line left empty is the one the screens add by themselves.
    int lines = static_cast<int>(record.QuestionCount);
    if (lines == kMaxQuestionLines && record.QuestionLines[lines].empty()) --lines;
    for (int i = 1; i <= lines; ++i) {
      const std::string_view line =
          i == 1 ? TextOf(record.QuestionLines[1]) : std::string_view(record.QuestionLines[i]);
      if (!Writable(line)) {
        Report(first_line + i - 1,
               "this question line cannot stand in the text form: it would read as a blank "
               "line, an answer or the ANSWER: line, or lose the blanks that end it");
      }
      AppendBankText(line, text_);
      text_ += kRowEnd;
    }
    for (int k = 1; k <= static_cast<int>(record.AnswerCount); ++k) {
      text_ += static_cast<char>('A' + k - 1);
      text_ += '.';
      const std::string_view answer = TextOf(record.AnswerLines[k]);
      if (!answer.empty() && answer.back() == ' ') {
        Report(first_line + static_cast<int>(record.QuestionCount) + k - 1,
               "this answer cannot stand in the text form: it would lose the blanks that end it");
      }
      if (!answer.empty()) text_ += ' ';
      AppendBankText(answer, text_);
      text_ += kRowEnd;
    }
    text_ += kCorrectMarker;
    text_ += ' ';
    text_ += static_cast<char>('A' + NamedAnswerOf(record.CorrectAnswerLine) - 1);
    text_ += kRowEnd;
    if (!TextOf(record.CommentLines[1]).empty()) ++comments_left_out_;
    Out(text_);
  }

  int comments_left_out() const { return comments_left_out_; }

 private:
  // A question line that the text form would read as something else, or without the blanks
  // that end it.
  static bool Writable(std::string_view line) {
    return !IsBlankLine(line) && AnswerLetterOf(line) == '\0' && !IsCorrectLine(line) &&
           line.back() != ' ';
  }

  int records_ = 0;
  int comments_left_out_ = 0;
};

class GiftExporter : public Exporter {
 public:
  using Exporter::Exporter;

  void Record(const EntryBuffers& record, int first_line) override {
    text_.clear();
    if (auto fault = AppendGiftQuestion(record, text_)) return Report(first_line, *fault);
    Out(text_);
  }
};

class JsonExporter : public Exporter {
 public:
  using Exporter::Exporter;

  void Start() { Out(kJsonBankStart); }
  void Record(const EntryBuffers& record, int) override {
    text_.clear();
    AppendJsonQuestion(record, records_++ == 0, text_);
    Out(text_);
  }
  void End() { Out(kJsonBankEnd); }

 private:
  int records_ = 0;
};

template <typename Exporter>
std::optional<std::string> ExportFile(FileInput& input, Exporter& exporter) {
  QaFileReader reader(exporter);
  std::optional<std::string> error = ReadThrough(input, reader);
  exporter.report().Finish();
  return error;
}

}  // namespace

CommandStatus ExportCommand(const Arguments& arguments, CommandContext& context) {
  const auto form = arguments.Value("--to");
  if (arguments.operands.empty() || !form)
    return WrongCommandLine(
        context, "export: one FILE.TTF and --to " + std::string(kFormNames) + " are needed");
  if (arguments.operands.size() > 1)
    return WrongCommandLine(
        context, "export: one FILE.TTF only, and '" + arguments.operands[1] + "' is one more");
  if (*form != "csv" && *form != "text" && *form != "gift" && *form != "json")
    return WrongCommandLine(
        context, "export: --to takes " + std::string(kFormNames) + ", not '" + *form + "'");
  const bool mark = arguments.Has("--bom"), no_mark = arguments.Has("--no-bom");
  if (mark && no_mark) return WrongCommandLine(context, "export: --bom or --no-bom, not both");
  if ((mark || no_mark) && *form != "csv")
    return WrongCommandLine(context, "export: --bom and --no-bom are for --to csv");
  const std::string& path = arguments.operands[0];
  NamedFileInput named;
  if (auto error = named.Open(path)) {
    Complain(context, *error);
    return kCannotRun;
  }
  std::optional<std::string> error;
  long long problems = 0;
  if (*form == "csv") {
    CsvExporter exporter(context, path);
    exporter.Header(mark || (kMarkByDefault && !no_mark));
    error = ExportFile(named.input(), exporter);
    problems = exporter.report().count();
  } else if (*form == "gift") {
    GiftExporter exporter(context, path);
    error = ExportFile(named.input(), exporter);
    problems = exporter.report().count();
  } else if (*form == "json") {
    JsonExporter exporter(context, path);
    exporter.Start();
    error = ExportFile(named.input(), exporter);
    exporter.End();
    problems = exporter.report().count();
  } else {
    TextExporter exporter(context, path);
    error = ExportFile(named.input(), exporter);
    problems = exporter.report().count();
    if (exporter.comments_left_out() > 0) {
      Complain(context, "export: the text form has no comments: " +
                            std::to_string(exporter.comments_left_out()) + " left out");
    }
  }
  if (error) {
    Complain(context, path + ": " + *error);
    return kCannotRun;
  }
  if (problems > 0) {
    Complain(context, "export: " + path + " has problems; what was written before is incomplete");
    return kProblemFound;
  }
  return kCommandDone;
}

}  // namespace vellicor

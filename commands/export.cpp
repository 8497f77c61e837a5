#include <string>

#include "banks/csv_writer.h"
#include "banks/gift_writer.h"
#include "banks/json_writer.h"
#include "banks/text_writer.h"
#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/problem_report.h"
#include "qafile/format.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

constexpr const char kFormNames[] = "csv, text, gift or json";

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
    writer_.AppendHeader(mark, text_);
    Out(text_);
  }

  void Record(const EntryBuffers& record, int) override {
    text_.clear();
    writer_.AppendQuestion(record, text_);
    Out(text_);
  }

 private:
  CsvBankWriter writer_;
};

class TextExporter : public Exporter {
 public:
  using Exporter::Exporter;

  void Record(const EntryBuffers& record, int first_line) override {
    text_.clear();
    writer_.AppendQuestion(record, first_line, problems_, text_);
    Out(text_);
  }

  int comments_left_out() const { return writer_.comments_left_out(); }

 private:
  // The writer's problems, reported as the export's.
  class Problems : public BankProblems {
   public:
    explicit Problems(ProblemReport& report) : report_(report) {}
    void Problem(int line, const std::string& message) override { report_.Problem(line, message); }

   private:
    ProblemReport& report_;
  };

  TextBankWriter writer_;
  Problems problems_{report()};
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

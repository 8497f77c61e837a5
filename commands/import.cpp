#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "banks/csv_reader.h"
#include "banks/encoding.h"
#include "banks/file_text.h"
#include "banks/forms.h"
#include "banks/typography.h"
#include "banks/workbook_reader.h"
#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/name_fault_text.h"
#include "commands/new_file.h"
#include "commands/problem_report.h"
#include "commands/spool_file.h"
#include "qafile/file_name.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// Enough of a bank's first line to tell a header row.
constexpr std::size_t kFirstLineKept = 1 << 10;
// More lines than a chunk of the bank can hold: the lines whose decoding failed are kept no
// longer than the readers can still tell of them.
constexpr std::size_t kFaultyLinesKept = 1 << 17;

// What the command line asks for.
struct ImportRequest {
  std::string bank;
  std::string target;
  const BankForm* form = nullptr;
  ReaderOptions reading;
  // Questions with a problem are left out, and the sound ones written.
  bool skip_faulty = false;
  std::string title_bytes, author_bytes;
  std::optional<BankEncoding> encoding;
  Punctuation punctuation = Punctuation::kPlain;
  bool force = false;
  std::optional<std::string> sheet;  // of a workbook; its first for none
};

// The question file's folder and name, and the bank, opened.
struct ImportFiles {
  std::unique_ptr<FileSystem> folder;
  std::string name;
  NamedFileInput bank;
};

// Writes each whole question into the new file and reports every problem with its bank line;
// a line whose bytes did not decode is told of once, for that. With `skip_faulty` a question
// with a problem of its own is left out, and counted.
class BankWriter : public BankHandler {
 public:
  BankWriter(NewFile& file, CommandContext& context, const std::string& bank, bool skip_faulty)
      : file_(file),
        report_(context, context.err, bank, ProblemReport::Bytes::kUtf8),
        context_(context),
        bank_(bank),
        skip_faulty_(skip_faulty) {}
  void QuestionBegins(int) override {
    EndQuestion();
    in_question_ = true;
  }
  void Question(const EntryBuffers& question) override {
    if (skip_faulty_ && question_problems_ > 0) return EndQuestion();
    in_question_ = false;
    ++questions_;
    ForEachRecordLine(question, [&](const std::string& line) { file_.WriteLine(line); });
  }
  void Problem(int line, const std::string& message) override {
    ++(in_question_ ? question_problems_ : problems_outside_);
    if (!std::binary_search(faulty_lines_.begin(), faulty_lines_.end(), line))
      report_.Problem(line, message);
  }
  // A workbook's, at its sheet and cell.
  void ProblemAt(const std::string& place, const std::string& message) {
    report_.ProblemAt(place, message);
  }
  void Notice(const std::string& text) override {
    Complain(context_, "import: " + bank_ + ": " + text);
  }
  // After the last question.
  void BankEnds() { EndQuestion(); }
  // The questions left out for their problems, and the problems that were no question's:
  // of the bank's form, or of its reading as a whole.
  int left_out() const { return left_out_; }
  int problems_outside() const { return problems_outside_; }
  // The decoder runs ahead of the readers, line by line in order.
  void DecodeProblem(int line, const std::string& message) {
    report_.Problem(line, message);
    if (faulty_lines_.size() == kFaultyLinesKept) faulty_lines_.pop_front();
    faulty_lines_.push_back(line);
  }
  int questions() const { return questions_; }
  ProblemReport& report() { return report_; }
  // The wrong answers' feedback that a GIFT bank had and the file cannot hold.
  int left_out_feedback = 0;
  // Why a bank that is no text could not be read as a workbook.
  std::optional<std::string> refusal;
  bool read_as_workbook = false;

 private:
  NewFile& file_;
  void EndQuestion() {
    if (in_question_ && question_problems_ > 0) ++left_out_;
    in_question_ = false;
    question_problems_ = 0;
  }

  ProblemReport report_;
  CommandContext& context_;
  std::string bank_;
  bool skip_faulty_;
  std::deque<int> faulty_lines_;
  int questions_ = 0;
  bool in_question_ = false;
  int question_problems_ = 0;
  int left_out_ = 0;
  int problems_outside_ = 0;
};

// Whether the first bytes look like UTF-16 without its mark, a NUL beside every letter; the
// encoding to name then.
std::optional<std::string_view> UnmarkedUtf16(std::string_view first) {
  if (first.size() < 4) return std::nullopt;
  const auto nul = [&](std::size_t at) { return first[at] == '\0'; };
  if (!nul(0) && nul(1) && !nul(2) && nul(3)) return "utf-16le";
  if (nul(0) && !nul(1) && nul(2) && !nul(3)) return "utf-16be";
  return std::nullopt;
}

// A bank reader behind the decoder of the bank's encoding, keeping the bank's first line for
// the hint of another form.
class BankFeed : public DecodeFaults {
 public:
  BankFeed(BankWriter& writer, const ImportRequest& request, const TypingRules& rules)
      : writer_(writer),
        named_(request.encoding),
        spreadsheet_(request.form->from_spreadsheets),
        decoder_(request.encoding, *this),
        reader_(request.form->reader(writer, rules, request.reading)) {}
  void Feed(std::string_view chunk) {
    if (refused_) return;
    if (first_chunk_ && !named_) {
      if (const std::optional<std::string_view> utf16 = UnmarkedUtf16(chunk)) {
        writer_.Problem(1,
                        "the bank looks like UTF-16 without a byte-order mark (a NUL beside "
                        "every letter); give --encoding " +
                            std::string(*utf16) + ", or save it as UTF-8");
        refused_ = true;
        return;
      }
    }
    first_chunk_ = false;
    text_.clear();
    decoder_.Feed(chunk, text_);
    Take();
  }
  void Finish() {
    if (refused_) return;
    text_.clear();
    decoder_.Finish(text_);
    Take();
    reader_->Finish();
  }
  const BankReader& reader() const { return *reader_; }
  void Fault(const DecodeFault& fault) override {
    writer_.DecodeProblem(fault.line, DecodeFaultProblem(fault, spreadsheet_));
  }
  std::string_view first_line() const { return first_line_; }

 private:
  void Take() {
    if (!first_line_done_) {
      const std::size_t end = text_.find_first_of("\r\n");
      first_line_.append(
          std::string_view(text_).substr(0, std::min(end, kFirstLineKept - first_line_.size())));
      first_line_done_ = end != std::string::npos || first_line_.size() == kFirstLineKept;
    }
    reader_->Feed(text_);
  }

  BankWriter& writer_;
  std::optional<BankEncoding> named_;
  bool spreadsheet_;
  BankDecoder decoder_;
  std::unique_ptr<BankReader> reader_;
  std::string text_;  // the decoded text of one chunk
  bool first_chunk_ = true;
  bool refused_ = false;
  bool first_line_done_ = false;
  std::string first_line_;
};

// A workbook's questions and problems into the writer.
class WorkbookWriter : public WorkbookHandler {
 public:
  explicit WorkbookWriter(BankWriter& writer) : writer_(writer) {}
  void Question(const EntryBuffers& question) override { writer_.Question(question); }
  void Problem(const std::string& place, const std::string& message) override {
    writer_.ProblemAt(place, message);
  }
  void Notice(const std::string& text) override { writer_.Notice(text); }

 private:
  BankWriter& writer_;
};

// A named file read where its bytes lie, for a workbook.
class FileBytes : public ArchiveBytes {
 public:
  explicit FileBytes(FileInput& input) : input_(input) {}
  std::uint64_t size() const override { return input_.size(); }
  bool ReadAt(std::uint64_t offset, std::span<char> into) override {
    if (error_) return false;
    error_ = input_.ReadAt(offset, into);
    return !error_;
  }
  const std::optional<std::string>& error() const { return error_; }

 private:
  FileInput& input_;
  std::optional<std::string> error_;
};

// A bank whose first bytes are an archive's or an old Office file's is read as a workbook,
// whatever its name, and never given to a reader of text; so is any bank that --from names
// a workbook. A bank that comes as it is read (a pipe) is kept in a temporary file first.
class WorkbookOrText {
 public:
  WorkbookOrText(BankFeed& text, SpoolFile& spool, bool workbook_named)
      : text_(text), spool_(spool), workbook_named_(workbook_named) {}
  void Feed(std::string_view chunk) {
    if (decided_) return Hand(chunk);
    head_.append(chunk);
    if (head_.size() >= kContainerMarkSize) Decide();
  }
  void Finish() {
    if (!decided_) Decide();
    if (!workbook_read_) text_.Finish();
  }
  bool workbook_read() const { return workbook_read_; }

 private:
  void Decide() {
    decided_ = true;
    workbook_read_ = workbook_named_ || LooksLikeContainer(head_);
    Hand(head_);
    head_ = {};
  }
  void Hand(std::string_view chunk) {
    if (workbook_read_) {
      spool_.Append(chunk);
    } else {
      text_.Feed(chunk);
    }
  }

  BankFeed& text_;
  SpoolFile& spool_;
  bool workbook_named_;
  bool decided_ = false;
  bool workbook_read_ = false;
  std::string head_;
};

// A title or author given on the command line, as its line of the file.
std::optional<std::string> HeaderText(const std::string& given, const char* what,
                                      std::string& bytes) {
  if (auto fault = AppendFileCharacters(given, bytes))
    return std::string("import: the ") + what + " cannot be written: " + *fault;
  if (bytes.size() > kTextLimit)
    return std::string("import: the ") + what + " is longer than 78 characters";
  return std::nullopt;
}

// The request, or the status of a command line that asks for none.
std::optional<CommandStatus> ReadRequest(const Arguments& arguments, CommandContext& context,
                                         ImportRequest& request) {
  const auto title = arguments.Value("--title");
  const auto author = arguments.Value("--author");
  if (arguments.operands.size() < 2 || !title || !author)
    return WrongCommandLine(context, "import: BANK, --title, --author and NAME are needed");
  if (arguments.operands.size() > 2)
    return WrongCommandLine(context, "import: one BANK and one NAME only, and '" +
                                         arguments.operands[2] + "' is one more");
  request.bank = arguments.operands[0];
  request.target = arguments.operands[1];
  const auto from = arguments.Value("--from");
  if (!from && request.bank == kStandardInputName)
    return WrongCommandLine(context,
                            "import: a bank on standard input needs --from " + FormNamesRead());
  request.reading.named = from.has_value();
  request.form = from ? FormNamed(*from) : &FormByEnding(request.bank);
  if (!request.form)
    return WrongCommandLine(context,
                            "import: --from takes " + FormNamesRead() + ", not '" + *from + "'");
  request.reading.shuffle = arguments.Has("--shuffle");
  request.skip_faulty = arguments.Has("--skip-faulty");
  for (auto complaint : {HeaderText(*title, "title", request.title_bytes),
                         HeaderText(*author, "author", request.author_bytes)}) {
    if (complaint) {
      Complain(context, *complaint);
      return kCannotRun;
    }
  }
  if (const auto encoding = arguments.Value("--encoding")) {
    request.encoding = EncodingNamed(*encoding);
    if (!request.encoding)
      return WrongCommandLine(context, "import: --encoding takes " + EncodingNamesTaken() +
                                           ", not '" + *encoding + "'");
  }
  if (arguments.Has("--strict")) request.punctuation = Punctuation::kAsTyped;
  request.force = arguments.Has("--force");
  request.sheet = arguments.Value("--sheet");
  return std::nullopt;
}

// The target's folder and name and the bank, or the status of what cannot be opened.
std::optional<CommandStatus> OpenFiles(const ImportRequest& request, CommandContext& context,
                                       ImportFiles& files) {
  OpenedFolderFile out_folder = OpenFolderFile(request.target);
  if (!out_folder.file) {
    Complain(context, request.target + ": " + out_folder.error);
    return kCannotRun;
  }
  const std::string& given = out_folder.file->name;
  const NameFault fault = FaultOfQaFileName(given);
  if (fault != NameFault::kNone) {
    Complain(context, "import: '" + given +
                          "' is no name for a question file: " + std::string(NameFaultText(fault)));
    return kCannotRun;
  }
  files.folder = std::move(out_folder.file->folder);
  files.name = *QaFileNameOf(given);
  if (!request.force && files.folder->StatRegular(files.name) >= 0) {
    Complain(context, "import: " + files.name + " exists; --force replaces it");
    return kProblemFound;
  }
  if (auto error = files.bank.Open(request.bank, FileInput::kBank)) {
    Complain(context, *error);
    return kCannotRun;
  }
  return std::nullopt;
}

// Reads the whole bank into the file through the reader of its form; the error text when the
// bank cannot be read on.
std::optional<std::string> ReadBank(const ImportRequest& request, FileInput& input,
                                    const TypingRules& rules, BankWriter& writer,
                                    std::string& first_line) {
  // A workbook's form has no reader of text; its bank is never given to one.
  ImportRequest text_request = request;
  if (request.form->workbook) text_request.form = FormNamed("text");
  BankFeed feed(writer, text_request, rules);
  WorkbookWriter workbook_writer(writer);
  WorkbookReader workbook(workbook_writer, rules, request.reading.shuffle, request.sheet);
  std::optional<std::string> error;
  if (input.random_access()) {
    FileBytes bytes(input);
    std::string head(
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), kContainerMarkSize)), '\0');
    writer.read_as_workbook =
        request.form->workbook || (bytes.ReadAt(0, head) && LooksLikeContainer(head));
    if (writer.read_as_workbook) workbook.Read(bytes);
    error = bytes.error();
    if (!error && !writer.read_as_workbook) error = ReadThrough(input, feed);
  } else {
    SpoolFile spool(kMostWorkbookBytes);
    WorkbookOrText bank(feed, spool, request.form->workbook);
    error = ReadThrough(input, bank);
    writer.read_as_workbook = bank.workbook_read();
    if (!error && writer.read_as_workbook) {
      workbook.Read(spool);
      error = spool.error();
    }
  }
  writer.BankEnds();
  writer.report().Finish();
  writer.refusal = workbook.refusal();
  if (!writer.refusal) writer.refusal = feed.reader().refusal();
  first_line = feed.first_line();
  writer.left_out_feedback = feed.reader().left_out_feedback();
  return error;
}

// Puts the file in place when the whole bank went into it.
CommandStatus Commit(const ImportRequest& request, const ImportFiles& files, NewFile& file,
                     BankWriter& writer, std::string_view first_line, CommandContext& context) {
  const long long problems = writer.report().count();
  if (request.skip_faulty && writer.left_out() > 0) {
    const int given = writer.questions() + writer.left_out();
    Complain(context, "import: " + std::to_string(writer.left_out()) + " of " +
                          std::to_string(given) + (given == 1 ? " question" : " questions") +
                          " left out");
  }
  if (request.skip_faulty && writer.problems_outside() == 0 && writer.questions() > 0) {
    // Every problem was a question's own, and that question is left out.
  } else if (problems > 0) {
    Complain(context, "import: " + files.name + " not written: " + std::to_string(problems) +
                          (problems == 1 ? " problem" : " problems") + " in " + request.bank);
    if (request.form == FormNamed("text") && IsCsvHeaderRow(first_line))
      Complain(context, "import: " + request.bank +
                            " begins with a CSV header row; --from csv reads it as CSV");
    return kProblemFound;
  }
  if (writer.questions() == 0) {
    Complain(context,
             "import: " + files.name + " not written: " + request.bank + " holds no question");
    return kProblemFound;
  }
  if (auto error = file.Commit(request.force)) {
    Complain(context, files.name + ": " + *error);
    return kProblemFound;
  }
  const std::string done = files.name + ": " + std::to_string(writer.questions()) +
                           (writer.questions() == 1 ? " question\n" : " questions\n");
  WriteOut(context, done);
  return kCommandDone;
}

}  // namespace

CommandStatus ImportCommand(const Arguments& arguments, CommandContext& context) {
  ImportRequest request;
  if (auto refused = ReadRequest(arguments, context, request)) return *refused;
  ImportFiles files;
  if (auto refused = OpenFiles(request, context, files)) return *refused;

  NewFile file(*files.folder, files.name);
  file.SettleRunAtCommit();
  if (auto error = file.Create(request.force)) {
    Complain(context, files.name + ": " + *error);
    return kProblemFound;
  }
  file.Write(TitleLine(request.title_bytes));
  file.Write(kLineEnd);
  file.Write(AuthorLine(request.author_bytes));
  file.Write(kLineEnd);

  BankWriter writer(file, context, request.bank, request.skip_faulty);
  Replacements replaced;
  int wrapped = 0;
  const TypingRules rules{request.punctuation, &replaced, &wrapped};
  std::string first_line;
  const std::optional<std::string> read_error =
      ReadBank(request, files.bank.input(), rules, writer, first_line);
  if (read_error) {
    Complain(context, request.bank + ": " + *read_error);
    return kCannotRun;
  }
  if (writer.refusal) {
    Complain(context, request.bank + ": " + *writer.refusal);
    return kProblemFound;
  }
  if (request.sheet && !writer.read_as_workbook)
    return WrongCommandLine(context, "import: --sheet names a workbook's sheet, and " +
                                         request.bank + " is no workbook");
  if (const std::string summary = ReplacementSummary(replaced); !summary.empty())
    Complain(context, "import: " + request.bank + ": " + summary);
  if (wrapped > 0)
    Complain(context, "import: " + request.bank + ": " + std::to_string(wrapped) +
                          (wrapped == 1 ? " text" : " texts") +
                          " longer than a line wrapped onto the next lines");
  const CommandStatus status = Commit(request, files, file, writer, first_line, context);
  if (status == kCommandDone && writer.left_out_feedback > 0) {
    Complain(context, "import: a question file has no feedback per answer: " +
                          std::to_string(writer.left_out_feedback) +
                          " wrong answers' feedback left out");
  }
  return status;
}

}  // namespace vellicor

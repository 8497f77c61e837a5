/*
 * Turns a question file into another bank form on standard output. The command line is checked
 * first, then the reader pushes each record into Exporter, which formats it into one reused buffer
 * and writes it out. Problems found by the reader and by the form writer meet in the same report,
 * and its count decides whether text still goes out and which status the run ends with.
 */
#include <memory>
#include <optional>
#include <string>

#include "banks/forms.h"
#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/problem_report.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

// Where authors open CSV files by a double click, the mark is the default.
#ifdef _WIN32
constexpr bool kMarkByDefault = true;
#else
constexpr bool kMarkByDefault = false;
#endif

// What the command line asks for.
struct ExportRequest {
  std::string path;
  // Not owned; once ReadRequest returns nullopt it is non-null and has a writer.
  const BankForm* form = nullptr;
  bool mark = false;
};

// Each record of the question file written in the form to standard output, until the first
// problem, after which only problems are told.
class Exporter : public QaFileReader::Handler, public BankProblems {
 public:
  Exporter(CommandContext& context, const std::string& path, BankFormWriter& writer)
      : context_(context),
        writer_(writer),
        report_(context, context.err, path, ProblemReport::Bytes::kQuestionFile) {}

  void Start(bool mark) {
    text_.clear();
    writer_.AppendStart(mark, text_);
    Out();
  }
  void Record(const EntryBuffers& record, int first_line) override {
    text_.clear();
    // The writer reports through this same object, so a problem in this record is counted before
    // Out looks and the record itself is held back.
    writer_.AppendQuestion(record, first_line, *this, text_);
    Out();
  }
  void End() {
    text_.clear();
    writer_.AppendEnd(text_);
    Out();
  }
  void Problem(const FileProblem& problem) override { Problem(problem.line, problem.message); }
  void Problem(int line, const std::string& message) override { report_.Problem(line, message); }
  ProblemReport& report() { return report_; }

 private:
  void Out() {
    // If formatting the third record raises the first problem, the start and two records are
    // already out, and neither the third nor the end text follows.
    if (report_.count() == 0) WriteOut(context_, text_);
  }

  CommandContext& context_;
  BankFormWriter& writer_;
  ProblemReport report_;
  std::string text_;
};

// The request, or the status of a command line that asks for none.
std::optional<CommandStatus> ReadRequest(const Arguments& arguments, CommandContext& context,
                                         ExportRequest& request) {
  const auto form = arguments.Value("--to");
  if (arguments.operands.empty() || !form)
    return WrongCommandLine(context,
                            "export: one FILE.TTF and --to " + FormNamesWritten() + " are needed");
  if (arguments.operands.size() > 1)
    return WrongCommandLine(
        context, "export: one FILE.TTF only, and '" + arguments.operands[1] + "' is one more");
  request.form = FormNamed(*form);
  if (!request.form || !request.form->writer)
    return WrongCommandLine(context,
                            "export: --to takes " + FormNamesWritten() + ", not '" + *form + "'");
  const bool mark = arguments.Has("--bom"), no_mark = arguments.Has("--no-bom");
  if (mark && no_mark) return WrongCommandLine(context, "export: --bom or --no-bom, not both");
  if ((mark || no_mark) && !request.form->takes_mark)
    return WrongCommandLine(context, "export: --bom and --no-bom are for --to csv");
  // The form is asked again because the platform's default can be true with neither option given,
  // and must not reach a form that takes no mark.
  request.mark = request.form->takes_mark && (mark || (kMarkByDefault && !no_mark));
  request.path = arguments.operands[0];
  return std::nullopt;
}

}  // namespace

CommandStatus ExportCommand(const Arguments& arguments, CommandContext& context) {
  ExportRequest request;
  if (auto refused = ReadRequest(arguments, context, request)) return *refused;
  NamedFileInput named;
  if (auto error = named.Open(request.path)) {
    Complain(context, *error);
    return kCannotRun;
  }
  // Exporter keeps only a reference, so the writer is declared before it and outlives it.
  const std::unique_ptr<BankFormWriter> writer = request.form->writer();
  Exporter exporter(context, request.path, *writer);
  exporter.Start(request.mark);
  QaFileReader reader(exporter);
  const std::optional<std::string> error = ReadThrough(named.input(), reader);
  exporter.report().Finish();
  exporter.End();
  // Told whether or not the run succeeded, and without effect on the status.
  if (const std::string left_out = writer->LeftOut(); !left_out.empty())
    Complain(context, "export: " + left_out);
  // A failed read outranks problems in the records. Its text comes without the path, unlike the
  // one from opening, so the path is added here.
  if (error) {
    Complain(context, request.path + ": " + *error);
    return kCannotRun;
  }
  if (exporter.report().count() > 0) {
    Complain(context,
             "export: " + request.path + " has problems; what was written before is incomplete");
    return kProblemFound;
  }
  return kCommandDone;
}

}  // namespace vellicor

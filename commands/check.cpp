#include <string>

#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/problem_report.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

// Every problem on standard output, where scripts read the report.
class CheckedFile : public QaFileReader::Handler {
 public:
  CheckedFile(CommandContext& context, const std::string& path)
      : report_(context, context.out, path, ProblemReport::Bytes::kQuestionFile) {}
  void Record(const EntryBuffers&, int) override {}
  void Problem(const FileProblem& problem) override {
    report_.Problem(problem.line, problem.message);
  }
  ProblemReport& report() { return report_; }

 private:
  ProblemReport report_;
};

CommandStatus CheckFile(const std::string& path, CommandContext& context) {
  NamedFileInput named;
  if (auto error = named.Open(path)) {
    Complain(context, *error);
    return kCannotRun;
  }
  CheckedFile checked(context, path);
  QaFileReader reader(checked);
  const std::optional<std::string> error = ReadThrough(named.input(), reader);
  checked.report().Finish();
  if (error) {
    Complain(context, path + ": " + *error);
    return kCannotRun;
  }
  return reader.FoundProblem() ? kProblemFound : kCommandDone;
}

}  // namespace

CommandStatus CheckCommand(const Arguments& arguments, CommandContext& context) {
  if (arguments.operands.empty()) return WrongCommandLine(context, "check: no question file named");
  CommandStatus status = kCommandDone;
  for (const std::string& path : arguments.operands)
    status = Combined(status, CheckFile(path, context));
  return status;
}

}  // namespace vellicor

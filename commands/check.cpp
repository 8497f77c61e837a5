/*
 * Checks the question files named on the command line and writes their problems to standard
 * output. A file that cannot be opened or read is complained of apart, and the files behind it are
 * still checked.
 */
#include <string>

#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/problem_report.h"

namespace vellicor {

namespace {

CommandStatus CheckFile(const std::string& path, CommandContext& context) {
  NamedFileInput named;
  if (auto error = named.Open(path)) {
    Complain(context, *error);
    return kCannotRun;
  }
  // On standard output, where scripts read the report.
  const QaFileCheck check = CheckQaFile(named.input(), context, context.out, path);
  // An error outranks found problems: the file gives kCannotRun even if found_problem is set too.
  if (check.error) {
    Complain(context, path + ": " + *check.error);
    return kCannotRun;
  }
  return check.found_problem ? kProblemFound : kCommandDone;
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

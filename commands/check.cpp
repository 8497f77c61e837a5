/*
 * Reads each named question file through QaFileReader and prints the problems it reports, without
 * keeping any record. CheckFile gives one status per file, and the command returns the greatest of
 * them.
 */
#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "commands/folder_file.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

// Every problem as FILE:LINE: message, the form editors jump to.
class ProblemPrinter : public QaFileReader::Handler {
 public:
  ProblemPrinter(std::FILE* out, const std::string& path) : out_(out), path_(path) {}
  void Record(const EntryBuffers&, int) override {}
  void Problem(const FileProblem& problem) override {
    PrintProblem(out_, path_, problem.line, problem.message);
  }

 private:
  std::FILE* out_;
  // Held by reference, so the path must outlive the printer; CheckFile's caller owns it.
  const std::string& path_;
};

int CheckFile(const std::string& path, CommandContext& context) {
  NamedFileInput named;
  if (auto error = named.Open(path)) {
    Complain(context, *error);
    return kCannotRun;
  }
  FileInput& input = named.input();
  ProblemPrinter printer(context.out, path);
  QaFileReader reader(printer);
  for (std::string_view chunk;;) {
    if (auto error = input.Read(chunk)) {
      Complain(context, path + ": " + *error);
      return kCannotRun;
    }
    // An empty chunk marks the end of the file. Finish comes after the last chunk and before
    // FoundProblem is asked, so that the verdict covers the whole input.
    if (chunk.empty()) break;
    reader.Feed(chunk);
  }
  reader.Finish();
  return reader.FoundProblem() ? kProblemFound : kCommandDone;
}

}  // namespace

int CheckCommand(const Arguments& arguments, CommandContext& context) {
  if (arguments.operands.empty()) {
    Complain(context, "check: no question file named; see 'vellicor --help'");
    return kCannotRun;
  }
  int status = kCommandDone;
  // A file that cannot be opened or read does not keep the ones after it from being checked.
  for (const std::string& path : arguments.operands)
    status = std::max(status, CheckFile(path, context));
  return status;
}

}  // namespace vellicor

#include <optional>
#include <string>

#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/no_screen.h"
#include "console/ascii_case.h"
#include "console/console.h"
#include "console/formatted.h"
#include "console/termination_hold.h"
#include "gamefile/archiver_cleanup.h"
#include "gamefile/fixed_names.h"
#include "gamefile/game_file.h"
#include "qafile/file_name.h"
#include "qafile/reader.h"

namespace vellicor {

namespace {

// Counts the problems of the file and reports each on standard error.
class ProblemCounter : public QaFileReader::Handler {
 public:
  ProblemCounter(std::FILE* err, const std::string& path) : err_(err), path_(path) {}
  void Record(const EntryBuffers&, int) override {}
  void Problem(const FileProblem& problem) override {
    PrintProblem(err_, path_, problem.line, problem.message);
  }

 private:
  std::FILE* err_;
  const std::string& path_;
};

bool HasQuestionFileExtension(const std::string& name) {
  const std::size_t length = kQaFileExtension.size();
  return name.size() > length &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - length), kQaFileExtension);
}

// The outcome for one file: its line on standard output and whether it counts as done.
struct Outcome {
  int status;
  std::string line;
};

Outcome CheckedFile(FileSystem& folder, const std::string& name, const std::string& path,
                    CommandContext& context) {
  FileInput input(folder);
  if (auto error = input.Open(name)) return {kCannotRun, "not converted: " + *error};
  ProblemCounter counter(context.err, path);
  QaFileReader reader(counter);
  for (std::string_view chunk;;) {
    if (auto error = input.Read(chunk)) return {kCannotRun, "not converted: " + *error};
    if (chunk.empty()) break;
    reader.Feed(chunk);
  }
  reader.Finish();
  if (reader.FoundProblem())
    return {kProblemFound, "not converted: the file has problems (see vellicor check)"};
  return {kCommandDone, ""};
}

Outcome Convert(Console& console, const std::string& name, bool force,
                std::optional<TerminationHold>& hold) {
  const std::string game = GameFileName(name);
  // Held from the test for the game file to the last test, so that no other run's game file
  // of the same name can come between.
  FolderLock lock = console.LockFolder();
  // From here a request to end (an interrupt, a closed window) waits until this file's line
  // is out: its archiver is done and the names are back in order. While the command waits
  // for its turn in the folder, it ends at once.
  hold.emplace();
  // An archiver under its working name alone is a dead run's, not a missing one.
  PutLeftArchiverBack(console);
  if (console.FindExact(kArchiverDataFile, kArchiverLinks).empty())
    return {kProblemFound, "not converted: the " + kArchiverDataFile + " file is missing"};
  bool made = false;
  if (GameFileExists(console, game)) {
    if (!force)
      return {kProblemFound,
              "not converted: a " + game + " file already exists (--force replaces it)"};
    made = ReplaceGameFile(console, name, game);
  } else {
    PackGameFile(console, name, game);
    made = GameFileExists(console, game);
  }
  if (!made)
    return {kProblemFound,
            "not converted: for some reason the " + game + " file did not get converted"};
  return {kCommandDone, "converted to " + game};
}

Outcome ConvertFile(const std::string& path, bool force, CommandContext& context,
                    std::optional<TerminationHold>& hold) {
  OpenedFolderFile opened = OpenFolderFile(path);
  if (!opened.file) return {kCannotRun, "not converted: " + opened.error};
  FileSystem& folder = *opened.file->folder;
  const std::string& name = opened.file->name;
  if (!HasQuestionFileExtension(name))
    return {kProblemFound, "not converted: a question file's name ends in .TTF"};
  Outcome checked = CheckedFile(folder, name, path, context);
  if (checked.status != kCommandDone) return checked;
  NoScreen screen;
  Console console(screen, folder);
  try {
    return Convert(console, name, force, hold);
  } catch (const RunError& error) {
    // As after a run of the screens that ended in an error: the archiver gets its stored
    // name back.
    try {
      ArchiverCleanup(console);
    } catch (const RunError&) {
      // The first failure is the one to report.
    }
    return {kProblemFound,
            "not converted: " + std::string(ErrorText(static_cast<int>(error.code())))};
  }
}

}  // namespace

int ConvertCommand(const Arguments& arguments, CommandContext& context) {
  if (arguments.operands.empty()) {
    Complain(context, "convert: no question file named; see 'vellicor --help'");
    return kCannotRun;
  }
  int status = kCommandDone;
  for (const std::string& path : arguments.operands) {
    std::optional<TerminationHold> hold;
    const Outcome outcome = ConvertFile(path, arguments.Has("--force"), context, hold);
    PrintTo(context.out, "%s: %s\n", path.c_str(), outcome.line.c_str());
    std::fflush(context.out);
    status = std::max(status, outcome.status);
  }
  return status;
}

}  // namespace vellicor

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/name_fault_text.h"
#include "commands/no_screen.h"
#include "commands/problem_report.h"
#include "commands/shown_text.h"
#include "console/command.h"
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

// Reports each problem of the file on standard error.
class ProblemCounter : public QaFileReader::Handler {
 public:
  ProblemCounter(CommandContext& context, const std::string& path)
      : report_(context, context.err, path, ProblemReport::Bytes::kQuestionFile) {}
  void Record(const EntryBuffers&, int) override {}
  void Problem(const FileProblem& problem) override {
    report_.Problem(problem.line, problem.message);
  }
  ProblemReport& report() { return report_; }

 private:
  ProblemReport report_;
};

// The outcome for one file: its line on standard output and whether it counts as done.
struct Outcome {
  CommandStatus status;
  std::string line;
};

Outcome CheckedFile(FileSystem& folder, const std::string& name, const std::string& path,
                    CommandContext& context) {
  FileInput input(folder);
  if (auto error = input.Open(name)) return {kCannotRun, "not converted: " + *error};
  ProblemCounter counter(context, path);
  QaFileReader reader(counter);
  const std::optional<std::string> error = ReadThrough(input, reader);
  counter.report().Finish();
  if (error) return {kCannotRun, "not converted: " + *error};
  if (reader.FoundProblem())
    return {kProblemFound, "not converted: the file has problems (see vellicor check)"};
  return {kCommandDone, ""};
}

// The archiver installed with the program, found from the program's own place (beside it in
// the Windows package; PREFIX/libexec/vellicor from PREFIX/bin on Unix), so that a staged or
// moved install finds its own; empty where there is none.
std::string InstalledArchiver() {
  const std::string folder = OwnProgramFolder();
  if (folder.empty()) return {};
  const std::string path = folder + "/" VELLICOR_ARCHIVER_FROM_PROGRAM "/" + kArchiverDataFile;
  std::error_code error;
  const std::u8string text(path.begin(), path.end());
  return std::filesystem::is_regular_file(std::filesystem::path(text), error) ? path : "";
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
  // The folder's own archiver first, as the screens use it; else the installed one.
  std::string installed;
  if (console.FindExact(kArchiverDataFile, kArchiverLinks).empty()) {
    installed = InstalledArchiver();
    if (installed.empty())
      return {kProblemFound, "not converted: the " + kArchiverDataFile + " file is missing"};
  }
  bool made = false;
  if (GameFileExists(console, game)) {
    if (!force)
      return {kProblemFound,
              "not converted: a " + game + " file already exists (--force replaces it)"};
    made = ReplaceGameFile(console, name, game, installed);
  } else {
    PackGameFile(console, name, game, installed);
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
  if (!HasQaFileExtension(name))
    return {kProblemFound, "not converted: a question file's name ends in .TTF"};
  if (const NameFault fault = FaultOfConvertedName(name); fault != NameFault::kNone)
    return {kProblemFound, "not converted: '" + name + "' is no name for a question file: " +
                               std::string(NameFaultText(fault))};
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

CommandStatus ConvertCommand(const Arguments& arguments, CommandContext& context) {
  if (arguments.operands.empty())
    return WrongCommandLine(context, "convert: no question file named");
  CommandStatus status = kCommandDone;
  for (const std::string& path : arguments.operands) {
    std::optional<TerminationHold> hold;
    const Outcome outcome = ConvertFile(path, arguments.Has("--force"), context, hold);
    WriteOut(context, ShownUtf8(path) + ": " + ShownUtf8(outcome.line) + "\n");
    FlushOut(context);
    status = Combined(status, outcome.status);
  }
  return status;
}

}  // namespace vellicor

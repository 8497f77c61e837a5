#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "banks/shown_text.h"
#include "commands/commands.h"
#include "commands/folder_file.h"
#include "commands/name_fault_text.h"
#include "commands/new_file.h"
#include "commands/no_screen.h"
#include "commands/problem_report.h"
#include "console/command.h"
#include "console/console.h"
#include "console/formatted.h"
#include "console/termination_hold.h"
#include "gamefile/archiver_cleanup.h"
#include "gamefile/fixed_names.h"
#include "gamefile/game_file.h"
#include "qafile/file_name.h"

namespace vellicor {

namespace {

// The outcome for one file: its line on standard output and whether it counts as done.
struct Outcome {
  CommandStatus status;
  std::string line;
};

// The file read once, as check reads it (through a link, a pipe as it comes), checked and
// copied on the way into `copy`, so that the archiver packs the very bytes that were checked.
Outcome CheckedFile(FileSystem& folder, const std::string& name, const std::string& path,
                    CommandContext& context, NewFile& copy) {
  FileInput input(folder);
  if (auto error = input.Open(name)) return {kCannotRun, "not converted: " + *error};
  // A file is checked even where no copy of it can be made: its problems come first.
  const std::optional<std::string> not_made = copy.Create();
  const QaFileCheck check = CheckQaFile(input, context, context.err, path,
                                        [&copy](std::string_view bytes) { copy.Write(bytes); });
  if (check.error) return {kCannotRun, "not converted: " + *check.error};
  if (check.found_problem)
    return {kProblemFound, "not converted: the file has problems (see vellicor check)"};
  if (not_made) return {kProblemFound, "not converted: " + *not_made};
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

// What a run of the command does once for each folder, not once for each file in it.
struct FolderTurns {
  std::set<std::string> cleared;  // the folders cleared of dead runs' new game files
};

Outcome Convert(Console& console, const FolderFile& file, bool force, NewFile& copy,
                FolderTurns& turns, std::optional<TerminationHold>& hold) {
  const std::string& name = file.name;
  const std::string game = GameFileName(name);
  // Held from the test for the game file to the last test, so that no other run's game file
  // of the same name can come between.
  FolderLock lock = console.LockFolder();
  // From here a request to end (an interrupt, a closed window) waits until this file's line
  // is out: its archiver is done and the names are back in order. While the command waits
  // for its turn in the folder, it ends at once.
  hold.emplace();
  // An archiver under its working name alone is a dead run's, not a missing one, and a new
  // game file beside an old one a dead run's too.
  PutLeftArchiverBack(console);
  // They are looked for in the whole folder, so once for it: a command of many files in one
  // folder lists it once.
  if (!turns.cleared.contains(file.folder_path)) {
    ClearLeftNewGameFiles(console, kGameFileEnding);
    turns.cleared.insert(file.folder_path);
  }
  // The folder's own archiver first, as the screens use it; else the installed one.
  std::string installed;
  if (console.FindExact(kArchiverDataFile, kArchiverLinks).empty()) {
    installed = InstalledArchiver();
    if (installed.empty())
      return {kProblemFound, "not converted: the " + kArchiverDataFile + " file is missing"};
  }
  const bool exists = GameFileExists(console, game);
  // Named as the folder spells it, which may differ in case from the name asked for.
  if (exists && !force)
    return {kProblemFound, "not converted: a " + console.NameOnDisk(game) +
                               " file already exists (--force replaces it)"};
  // The copy takes the transfer file's name only now that the folder is this run's.
  if (auto error = copy.Commit(true)) return {kProblemFound, "not converted: " + *error};
  bool made = false;
  int archiver_status = kNoExitStatus;
  if (exists) {
    made = ReplaceGameFile(console, game, [&](const std::string& into) {
      archiver_status = PackTransferFile(console, into, installed);
    });
  } else {
    archiver_status = PackTransferFile(console, game, installed);
    made = GameFileExists(console, game);
  }
  // The archiver's word is taken only for why nothing came of it.
  if (!made && archiver_status == kArchiverNoRoomStatus)
    return {kProblemFound, "not converted: " + FileErrorText(ENOSPC, FileAction::kWrite)};
  if (!made)
    return {kProblemFound,
            "not converted: for some reason the " + game + " file did not get converted"};
  // A game file replaced keeps the spelling it had.
  return {kCommandDone, "converted to " + console.NameOnDisk(game)};
}

Outcome ConvertFile(const std::string& path, bool force, CommandContext& context,
                    FolderTurns& turns, std::optional<TerminationHold>& hold) {
  OpenedFolderFile opened = OpenFolderFile(path);
  if (!opened.file) return {kCannotRun, "not converted: " + opened.error};
  FileSystem& folder = *opened.file->folder;
  const std::string& name = opened.file->name;
  if (!HasQaFileExtension(name))
    return {kProblemFound, "not converted: a question file's name ends in .TTF"};
  if (const NameFault fault = FaultOfConvertedName(name); fault != NameFault::kNone)
    return {kProblemFound, "not converted: '" + name + "' is no name for a question file: " +
                               std::string(NameFaultText(fault))};
  NewFile copy(folder, kTransferFile);
  Outcome checked = CheckedFile(folder, name, path, context, copy);
  if (checked.status != kCommandDone) return checked;
  NoScreen screen;
  Console console(screen, folder);
  try {
    return Convert(console, *opened.file, force, copy, turns, hold);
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
  FolderTurns turns;
  for (std::size_t i = 0; i < arguments.operands.size(); ++i) {
    const std::string& path = arguments.operands[i];
    std::optional<TerminationHold> hold;
    // A pattern that matched nothing names no file, whatever rule its text breaks.
    const Outcome outcome =
        arguments.MatchesNothing(i)
            ? Outcome{kCannotRun, "not converted: " + FileErrorText(ENOENT, FileAction::kSearch)}
            : ConvertFile(path, arguments.Has("--force"), context, turns, hold);
    WriteOut(context, ShownUtf8(path) + ": " + ShownUtf8(outcome.line) + "\n");
    FlushOut(context);
    status = Combined(status, outcome.status);
  }
  return status;
}

}  // namespace vellicor

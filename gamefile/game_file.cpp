#include "gamefile/game_file.h"

#include <vector>

#include "console/command.h"
#include "gamefile/fixed_names.h"

namespace vellicor {

namespace {

// A name that starts with a dash goes to the archiver behind "./": the same file, but no
// program can take it for an option.
std::string ArgumentFor(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

}  // namespace

bool IsLeftNewGameFile(std::string_view name, std::string_view game_file_ending) {
  if (name == kNewGameFileOfLongName) return true;
  // Taken apart from its end: "NAME", ".", the ending, ".new".
  if (!name.ends_with(kNewGameFileEnding)) return false;
  name.remove_suffix(kNewGameFileEnding.size());
  if (!name.ends_with(game_file_ending)) return false;
  name.remove_suffix(game_file_ending.size());
  return name.size() > 1 && name.back() == '.';
}

void PutLeftArchiverBack(Console& console) {
  if (!console.FindExact(kArchiverDataFile, kArchiverLinks).empty()) return;
  if (console.FindExact(kArchiverWorkingName, kArchiverLinks).empty()) return;
  console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  console.SyncFolder();
}

void ClearLeftNewGameFiles(Console& console, std::string_view game_file_ending, SourcePlace where) {
  FolderLock lock = console.LockFolder(where);
  // In a folder that cannot be locked another run may be converting: its file is not left.
  if (!console.HoldsFolder()) return;
  std::vector<std::string> left;
  for (std::string name = console.FindFirst("*", where); !name.empty();
       name = console.FindNext(where)) {
    if (IsLeftNewGameFile(name, game_file_ending)) left.push_back(std::move(name));
  }
  if (left.empty()) return;
  for (const std::string& name : left) {
    try {
      console.DeleteFile(name, where);
    } catch (const RunError&) {
      // One that cannot go now (write-protected, say) stays for a later run, and keeps
      // neither the others nor this run.
    }
  }
  console.SyncFolder(where);
}

bool GameFileExists(Console& console, const std::string& game, SourcePlace where) {
  return console.FindExact(game, Links::kRefused, where) == game;
}

// Each step keeps a place of its own, so that an error report tells which one failed.
void PackGameFile(Console& console, const std::string& source, const std::string& game) {
  // The transfer file and both names of the archiver are the folder's, not this run's; the
  // caller holds the folder already, from its test for the game file on.
  FolderLock lock = console.LockFolder();
  PutLeftArchiverBack(console);
  console.RunCommand(std::string(kCopyCommand), {source, kTransferFile}, true);
  PackTransferFile(console, game);
}

int PackTransferFile(Console& console, const std::string& game, const std::string& installed) {
  FolderLock lock = console.LockFolder();
  int exit_status = kNoExitStatus;
  if (installed.empty()) {
    console.RenameFile(kArchiverDataFile, kArchiverWorkingName, kArchiverLinks);
    exit_status = console.RunCommand("zip", {"-ex", ArgumentFor(game), kTransferFile}, true);
    console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  } else {
    exit_status =
        console.RunInstalledCommand(installed, {"-ex", ArgumentFor(game), kTransferFile}, true);
  }
  console.DeleteFile(kTransferFile);
  // The names back in order on the disk before any success is told: after a power cut the
  // next start finds the archiver under its stored name.
  console.SyncFolder();
  return exit_status;
}

// Not a name that starts with a dot: under wine such a file counts as hidden, and the program
// passes hidden files by.
std::string NewGameFileName(const std::string& game) {
  const std::string made = game + kNewGameFileEnding;
  return made.size() <= kLongestName ? made : kNewGameFileOfLongName;
}

bool ReplaceGameFile(Console& console, const std::string& game,
                     const std::function<void(const std::string& made)>& pack) {
  FolderLock lock = console.LockFolder();
  const std::string made = NewGameFileName(game);
  // Left by a run that ended between its archiver and the replacing; nobody else holds the
  // folder, so it is nobody's now.
  if (!console.FindExact(made).empty()) console.DeleteFile(made);
  pack(made);
  if (console.FindExact(made).empty()) return false;
  try {
    console.ReplaceFile(made, game);
  } catch (const RunError&) {
    try {
      console.DeleteFile(made);
    } catch (const RunError&) {
      // The refusal is the failure to tell.
    }
    throw;
  }
  console.SyncFolder();
  return true;
}

}  // namespace vellicor

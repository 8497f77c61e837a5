#include "gamefile/game_file.h"

#include "gamefile/fixed_names.h"

namespace vellicor {

namespace {

// A name that starts with a dash goes to the archiver behind "./": the same file, but no
// program can take it for an option.
std::string ArgumentFor(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

// Where a new game file is made while the old one keeps its name. Not a name that starts with
// a dot: under wine such a file counts as hidden, and the program passes hidden files by.
std::string NewGameFileName(const std::string& game) { return game + ".new"; }

}  // namespace

void PutLeftArchiverBack(Console& console) {
  if (!console.FindExact(kArchiverDataFile, kArchiverLinks).empty()) return;
  if (console.FindExact(kArchiverWorkingName, kArchiverLinks).empty()) return;
  console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  console.SyncFolder();
}

bool GameFileExists(Console& console, const std::string& game, SourcePlace where) {
  return console.FindExact(game, Links::kRefused, where) == game;
}

// Each step keeps a place of its own, so that an error report tells which one failed.
void PackGameFile(Console& console, const std::string& source, const std::string& game,
                  const std::string& installed) {
  // The transfer file and both names of the archiver are the folder's, not this run's; the
  // caller holds the folder already, from its test for the game file on.
  FolderLock lock = console.LockFolder();
  PutLeftArchiverBack(console);
  console.RunCommand(std::string(kCopyCommand), {source, kTransferFile}, true);
  if (installed.empty()) {
    console.RenameFile(kArchiverDataFile, kArchiverWorkingName, kArchiverLinks);
    console.RunCommand("zip", {"-ex", ArgumentFor(game), kTransferFile}, true);
    console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  } else {
    console.RunInstalledCommand(installed, {"-ex", ArgumentFor(game), kTransferFile}, true);
  }
  console.DeleteFile(kTransferFile);
  // The names back in order on the disk before any success is told: after a power cut the
  // next start finds the archiver under its stored name.
  console.SyncFolder();
}

bool ReplaceGameFile(Console& console, const std::string& source, const std::string& game,
                     const std::string& installed) {
  FolderLock lock = console.LockFolder();
  const std::string made = NewGameFileName(game);
  // Left by a run that ended between its archiver and the replacing; nobody else holds the
  // folder, so it is nobody's now.
  if (!console.FindExact(made).empty()) console.DeleteFile(made);
  PackGameFile(console, source, made, installed);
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

#include "convert/game_file.h"

#include "dialogue/fixed_names.h"

namespace vellicor {

namespace {

// A name that starts with a dash goes to the archiver behind "./": the same file, but no
// program can take it for an option.
std::string ArgumentFor(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

}  // namespace

std::string GameFileName(const std::string& source) {
  return source.substr(0, source.size() >= 3 ? source.size() - 3 : 0) + "TRV";
}

bool GameFileExists(Console& con, const std::string& game, SourcePlace where) {
  return con.FindExact(game, Links::kRefused, where) == game;
}

// Each step keeps a place of its own, so that an error report tells which one failed.
void PackGameFile(Console& con, const std::string& source, const std::string& game) {
  // The transfer file and both names of the archiver are the folder's, not this run's.
  FolderLock lock = con.LockFolder();
  con.RunCommand("copy", {source, kTransferFile}, true);
  con.RenameFile(kArchiverDataFile, kArchiverWorkingName, kArchiverLinks);
  con.RunCommand("zip", {"-ex", ArgumentFor(game), kTransferFile}, true);
  con.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  con.DeleteFile(kTransferFile);
}

}  // namespace vellicor

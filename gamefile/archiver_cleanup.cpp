/*
 * Tests for each leftover name before renaming or deleting it, so a folder without leftovers goes
 * through unchanged, all under one lock.
 */
#include "gamefile/archiver_cleanup.h"

#include <string>

#include "console/ascii_case.h"
#include "gamefile/fixed_names.h"

namespace vellicor {

namespace {

bool IsPresent(Console& console, const std::string& name, Links links = Links::kRefused,
               SourcePlace where = SourcePlace::Here()) {
  // A file found as ZIP.EXE counts as zip.exe; an empty result matches neither name.
  return LowerAscii(console.FindExact(name, links, where)) == name;
}

}  // namespace

void ArchiverCleanup(Console& console) {
  FolderLock lock = console.LockFolder();
  console.CloseAll();
  if (IsPresent(console, kArchiverWorkingName, kArchiverLinks)) {
    console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  }
  if (IsPresent(console, kLeftoverTemporary)) console.DeleteFile(kLeftoverTemporary);
}

}  // namespace vellicor

/*
 * Ends the run: ArchiverCleanup puts the folder in order, and both ExitProgram and
 * ArchiverMissingScreen go through it before EndProgram. Where nothing was left over it renames
 * and deletes nothing.
 */
#include <string>

#include "console/ascii_case.h"
#include "dialogue/fixed_names.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

bool IsPresent(Console& console, const std::string& name, Links links = Links::kRefused,
               SourcePlace where = SourcePlace::Here()) {
  // The found name is lowered before the comparison, so a file stored as ZIP.EXE counts as
  // zip.exe; this needs the name passed in to be lower case itself.
  return LowerAscii(console.FindExact(name, links, where)) == name;
}

}  // namespace

void ArchiverCleanup(Dialogue& dialogue) { ArchiverCleanup(dialogue.console); }

void ArchiverCleanup(Console& console) {
  FolderLock lock = console.LockFolder();
  // Closed first, so that the rename and the delete below do not meet a file this program holds
  // open.
  console.CloseAll();
  if (IsPresent(console, kArchiverWorkingName, kArchiverLinks)) {
    console.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  }
  if (IsPresent(console, kLeftoverTemporary)) console.DeleteFile(kLeftoverTemporary);
}

void ExitProgram(Dialogue& dialogue) {
  ArchiverCleanup(dialogue);
  dialogue.console.ClearScreen();
  dialogue.console.EndProgram();
}

Next ArchiverMissingScreen(Dialogue& dialogue) {
  Console& console = dialogue.console;
  console.MoveCursor(3, 1);
  console.WriteMessage(" sorry but I could not find the quorbelt.dat file", true);
  console.WriteMessage(" this program can not convert your file", true);
  console.WriteMessage(" to be usable with the trivia game without it", true);
  console.WriteMessage(
      " you may want to down-load a new copy of the trivia.zip file from my web page", true);
  console.WriteMessage(" at " + dialogue.settings.maintainer_web, true);
  console.WriteMessage(" write me at " + dialogue.settings.maintainer_email, true);
  console.WriteMessage(" my phone number is " + dialogue.settings.maintainer_phone, true);
  ArchiverCleanup(dialogue);
  // Two rows below the last of the seven messages, which begin on row 3; unlike ExitProgram, this
  // end leaves the screen uncleared.
  console.MoveCursor(11, 1);
  console.EndProgram();
}

}  // namespace vellicor

#include <string>

#include "console/ascii_case.h"
#include "dialogue/fixed_names.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

bool IsPresent(Console& con, const std::string& name, Links links = Links::kRefused,
               SourcePlace where = SourcePlace::Here()) {
  return LowerAscii(con.FindExact(name, links, where)) == name;
}

}  // namespace

void ArchiverCleanup(Dialogue& dialogue) { ArchiverCleanup(dialogue.console); }

void ArchiverCleanup(Console& con) {
  FolderLock lock = con.LockFolder();
  con.CloseAll();
  if (IsPresent(con, kArchiverWorkingName, kArchiverLinks)) {
    con.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
  }
  if (IsPresent(con, kLeftoverTemporary)) con.DeleteFile(kLeftoverTemporary);
}

void ExitProgram(Dialogue& dialogue) {
  ArchiverCleanup(dialogue);
  dialogue.console.ClearScreen();
  dialogue.console.EndProgram();
}

Next ArchiverMissingScreen(Dialogue& dialogue) {
  Console& con = dialogue.console;
  con.MoveCursor(3, 1);
  con.WriteMessage(" sorry but I could not find the quorbelt.dat file", true);
  con.WriteMessage(" this program can not convert your file", true);
  con.WriteMessage(" to be usable with the trivia game without it", true);
  con.WriteMessage(" you may want to down-load a new copy of the trivia.zip file from my web page",
                   true);
  con.WriteMessage(" at " + dialogue.settings.maintainer_web, true);
  con.WriteMessage(" write me at " + dialogue.settings.maintainer_email, true);
  con.WriteMessage(" my phone number is " + dialogue.settings.maintainer_phone, true);
  ArchiverCleanup(dialogue);
  con.MoveCursor(11, 1);
  con.EndProgram();
}

}  // namespace vellicor

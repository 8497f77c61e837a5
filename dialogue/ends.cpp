#include <string>

#include "console/ascii_case.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

bool IsPresent(Console& con, const std::string& name, Links links = Links::kRefused) {
  return LowerAscii(con.FindExact(name, links)) == name;
}

}  // namespace

void ArchiverCleanup(Run& run) {
  Console& con = run.console;
  FolderLock lock = con.LockFolder();
  con.CloseAll();
  if (IsPresent(con, "zip.exe", kArchiverLinks)) {
    con.RenameFile("zip.exe", "quorbelt.dat", kArchiverLinks);
  }
  if (IsPresent(con, "trivia.tmp")) con.DeleteFile("trivia.tmp");
}

void ExitProgram(Run& run) {
  ArchiverCleanup(run);
  run.console.ClearScreen();
  run.console.EndProgram();
}

Next ArchiverMissingScreen(Run& run) {
  Console& con = run.console;
  con.MoveCursor(3, 1);
  con.WriteMessage(" sorry but I could not find the quorbelt.dat file", true);
  con.WriteMessage(" this program can not convert your file", true);
  con.WriteMessage(" to be usable with the trivia game without it", true);
  con.WriteMessage(" you may want to down-load a new copy of the trivia.zip file from my web page",
                   true);
  con.WriteMessage(" at " + run.settings.maintainer_web, true);
  con.WriteMessage(" write me at " + run.settings.maintainer_email, true);
  con.WriteMessage(" my phone number is " + run.settings.maintainer_phone, true);
  ArchiverCleanup(run);
  con.MoveCursor(11, 1);
  con.EndProgram();
}

}  // namespace vellicor

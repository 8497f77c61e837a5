/*
 * Ends the run in two ways, both of which put the archiver's files right before
 * Console::EndProgram: the ordinary exit clears the screen, the missing-archiver screen leaves its
 * text standing.
 */
#include "dialogue/screens.h"
#include "gamefile/archiver_cleanup.h"

namespace vellicor {

void ExitProgram(Dialogue& dialogue) {
  ArchiverCleanup(dialogue.console);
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
  ArchiverCleanup(dialogue.console);
  // The message takes rows 3 to 9; the cursor goes below it, so later output does not overwrite
  // it.
  console.MoveCursor(11, 1);
  // EndProgram does not come back, so no next screen is returned.
  console.EndProgram();
}

}  // namespace vellicor

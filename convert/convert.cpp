#include <cmath>
#include <string>
#include <string_view>

#include "convert/game_file.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

// The file to convert: the saved-file slot of the chosen number.
std::string SourceName(const Dialogue& dialogue, SourcePlace where = SourcePlace::Here()) {
  const int slot = static_cast<int>(std::nearbyint(dialogue.state.chosen_file_number));
  if (slot < 0 || slot >= kSavedFileSlots) throw RunError(ErrorCode::kIllegalFunctionCall, where);
  return dialogue.state.saved_files[slot];
}

Next Conversion(Dialogue& dialogue);
Next SuccessScreen(Dialogue& dialogue);
Next FailureScreen(Dialogue& dialogue);

Next ExistingGameFileScreen(Dialogue& dialogue) {
  Console& con = dialogue.console;
  const std::string source = SourceName(dialogue);
  const std::string game = GameFileName(source);
  con.MoveCursor(3, 1);
  con.WriteMessage(" a " + game + " file already exists", true);
  con.WriteMessage(" over write file Y or N", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "y") {
    con.DeleteFile(game);
    con.ClearScreen();
    return {Conversion};
  }
  con.WriteMessage(" please rename or delete the " + game + " file", true);
  con.WriteMessage(" before you try to convert the " + source + " question and answer file", true);
  con.WriteMessage(" if you have any trouble please write or call me", true);
  con.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  con.WriteMessage(" " + dialogue.settings.maintainer_phone, true);
  con.MoveCursor(11, 1);
  con.EndProgram();
}

// Only the game file's existence at the end decides: the commands' outcomes are not read.
Next Conversion(Dialogue& dialogue) {
  Console& con = dialogue.console;
  const std::string source = SourceName(dialogue);
  const std::string game = GameFileName(source);
  con.MoveCursor(3, 1);
  con.WriteMessage(" the " + source + " file is being converted", true);
  PackGameFile(con, source, game);
  if (GameFileExists(con, game)) return {SuccessScreen};
  return {FailureScreen};
}

Next SuccessScreen(Dialogue& dialogue) {
  Console& con = dialogue.console;
  const std::string source = SourceName(dialogue);
  con.MoveCursor(5, 1);
  con.WriteMessage(" the " + source + " file has been converted", true);
  con.WriteMessage(" it is now usable with the trivia game.", true);
  con.WriteMessage(" also if you send it to me as an attached file at", true);
  con.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  con.WriteMessage(" I would very much like to put it up on my web site", true);
  con.WriteMessage(
      " you no longer need the " + source + " file unless you want to work on it further", true);
  con.WriteMessage(" would you like to delete it now Y or N", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "y") {
    con.DeleteFile(source);
    con.WriteMessage(" " + source + " file deleted", true);
  }
  ClearBody(con);
  con.MoveCursor(3, 1);
  con.WriteMessage(" press E to exit program or any other key to continue", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "e") ExitProgram(dialogue);
  con.RestartProgram();
}

// Written on the bottom row, so that every line end scrolls the whole screen up by one.
Next FailureScreen(Dialogue& dialogue) {
  Console& con = dialogue.console;
  const std::string game = GameFileName(SourceName(dialogue));
  con.MoveCursor(25, 1);
  con.WriteMessage(" for some reason the " + game + " file did not get converted", true);
  con.WriteMessage("to a file that can be used with the trivia game.", true);
  con.WriteMessage(" please write or call me and I will try to help you", true);
  con.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  con.WriteMessage(" " + dialogue.settings.maintainer_phone, true);
  con.WriteMessage(" ", true);
  con.MoveCursor(25, 1);
  con.EndProgram();
}

}  // namespace

Next ConvertForGame(Dialogue& dialogue) {
  if (GameFileExists(dialogue.console, GameFileName(SourceName(dialogue))))
    return {ExistingGameFileScreen};
  return {Conversion};
}

}  // namespace vellicor

#include <cmath>
#include <string>
#include <string_view>

#include "dialogue/screens.h"
#include "gamefile/game_file.h"
#include "qafile/file_name.h"

namespace vellicor {

namespace {

// The file to convert: the saved-file slot of the chosen number.
std::string SourceName(const Dialogue& dialogue, SourcePlace where = SourcePlace::Here()) {
  const int slot = static_cast<int>(std::nearbyint(dialogue.state.chosen_file_number));
  if (slot < 0 || slot >= kSavedFileSlots) throw RunError(ErrorCode::kIllegalFunctionCall, where);
  return dialogue.state.saved_files[slot];
}

Next Conversion(Dialogue& dialogue);
Next ConversionOverOld(Dialogue& dialogue);
Next ExistingGameFileScreen(Dialogue& dialogue);
Next SuccessScreen(Dialogue& dialogue);
Next FailureScreen(Dialogue& dialogue);

// The question about a game file that another run made meanwhile, on the screen it has when
// it is asked before the conversion.
Next GameFileMadeMeanwhile(Dialogue& dialogue) {
  ClearBody(dialogue.console);
  return {ExistingGameFileScreen};
}

Next ExistingGameFileScreen(Dialogue& dialogue) {
  Console& console = dialogue.console;
  const std::string source = SourceName(dialogue);
  const std::string game = GameFileName(source);
  // The file that is there, as the folder spells it.
  const std::string existing = console.NameOnDisk(game);
  console.MoveCursor(3, 1);
  console.WriteMessage(" a " + existing + " file already exists", true);
  console.WriteMessage(" over write file Y or N", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "y") {
    // The old game file stays until the new one is whole and takes its place.
    console.ClearScreen();
    return {ConversionOverOld};
  }
  console.WriteMessage(" please rename or delete the " + existing + " file", true);
  console.WriteMessage(" before you try to convert the " + source + " question and answer file",
                       true);
  console.WriteMessage(" if you have any trouble please write or call me", true);
  console.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  console.WriteMessage(" " + dialogue.settings.maintainer_phone, true);
  console.MoveCursor(11, 1);
  console.EndProgram();
}

// Only the game file's existence at the end decides: the commands' outcomes are not read. A
// game file that the user agreed to have replaced stays until the new one takes its place, so
// that a conversion that fails leaves it as it was.
Next Converting(Dialogue& dialogue, bool over_old) {
  Console& console = dialogue.console;
  const std::string source = SourceName(dialogue);
  const std::string game = GameFileName(source);
  console.MoveCursor(3, 1);
  console.WriteMessage(" the " + source + " file is being converted", true);
  bool made = false;
  {
    // The transfer file and both names of the archiver are the folder's, not this run's.
    FolderLock lock = console.LockFolder();
    ClearLeftNewGameFiles(console, kGameFileEnding);
    // Another run may have made this game file while this one waited for the folder.
    const bool exists = GameFileExists(console, game);
    if (exists && !over_old) return {GameFileMadeMeanwhile};
    if (exists) {
      made = ReplaceGameFile(console, game,
                             [&](const std::string& into) { PackGameFile(console, source, into); });
    } else {
      PackGameFile(console, source, game);
      made = GameFileExists(console, game);
    }
  }
  if (made) return {SuccessScreen};
  return {FailureScreen};
}

Next Conversion(Dialogue& dialogue) { return Converting(dialogue, false); }
Next ConversionOverOld(Dialogue& dialogue) { return Converting(dialogue, true); }

Next SuccessScreen(Dialogue& dialogue) {
  Console& console = dialogue.console;
  const std::string source = SourceName(dialogue);
  console.MoveCursor(5, 1);
  console.WriteMessage(" the " + source + " file has been converted", true);
  console.WriteMessage(" it is now usable with the trivia game.", true);
  console.WriteMessage(" also if you send it to me as an attached file at", true);
  console.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  console.WriteMessage(" I would very much like to put it up on my web site", true);
  console.WriteMessage(
      " you no longer need the " + source + " file unless you want to work on it further", true);
  console.WriteMessage(" would you like to delete it now Y or N", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "y") {
    console.DeleteFile(source);
    // Said only once the deletion would outlast a power cut.
    console.SyncFolder();
    console.WriteMessage(" " + source + " file deleted", true);
  }
  ClearBody(console);
  console.MoveCursor(3, 1);
  console.WriteMessage(" press E to exit program or any other key to continue", true);
  Prompt(dialogue);
  if (dialogue.state.last_key.key == "e") ExitProgram(dialogue);
  console.RestartProgram();
}

// Written on the bottom row, so that every line end scrolls the whole screen up by one.
Next FailureScreen(Dialogue& dialogue) {
  Console& console = dialogue.console;
  const std::string game = GameFileName(SourceName(dialogue));
  console.MoveCursor(25, 1);
  console.WriteMessage(" for some reason the " + game + " file did not get converted", true);
  console.WriteMessage("to a file that can be used with the trivia game.", true);
  console.WriteMessage(" please write or call me and I will try to help you", true);
  console.WriteMessage(" " + dialogue.settings.maintainer_email, true);
  console.WriteMessage(" " + dialogue.settings.maintainer_phone, true);
  console.WriteMessage(" ", true);
  console.MoveCursor(25, 1);
  console.EndProgram();
}

}  // namespace

Next ConvertForGame(Dialogue& dialogue) {
  if (GameFileExists(dialogue.console, GameFileName(SourceName(dialogue))))
    return {ExistingGameFileScreen};
  return {Conversion};
}

}  // namespace vellicor

#include <cmath>
#include <string>
#include <string_view>

#include "dialogue/screens.h"

namespace vellicor {

namespace {

const std::string kTransferFile = "trivia.q&a";
const std::string kArchiverDataFile = "quorbelt.dat";
const std::string kArchiverWorkingName = "zip.exe";

// The file to convert: the saved-file slot of the chosen number.
std::string SourceName(const Run& run) {
  const int slot = static_cast<int>(std::nearbyint(run.state.chosen_file_number));
  if (slot < 0 || slot >= kSavedFileSlots) throw RunError(ErrorCode::kIllegalFunctionCall);
  return run.state.saved_files[slot];
}

// QUIZ.TTF gives QUIZ.TRV.
std::string GameFileName(const std::string& source) {
  return source.substr(0, source.size() >= 3 ? source.size() - 3 : 0) + "TRV";
}

// A name that starts with a dash goes to the archiver behind "./": the same file, but no
// program can take it for an option.
std::string ArgumentFor(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

bool GameFileExists(Console& con, const std::string& game) { return con.FindExact(game) == game; }

Next Conversion(Run& run);
Next SuccessScreen(Run& run);
Next FailureScreen(Run& run);

Next ExistingGameFileScreen(Run& run) {
  Console& con = run.console;
  const std::string source = SourceName(run);
  const std::string game = GameFileName(source);
  con.MoveCursor(3, 1);
  con.WriteMessage(" a " + game + " file already exists", true);
  con.WriteMessage(" over write file Y or N", true);
  Prompt(run);
  if (run.state.last_key.key == "y") {
    con.DeleteFile(game);
    con.ClearScreen();
    return {Conversion};
  }
  con.WriteMessage(" please rename or delete the " + game + " file", true);
  con.WriteMessage(" before you try to convert the " + source + " question and answer file", true);
  con.WriteMessage(" if you have any trouble please write or call me", true);
  con.WriteMessage(" " + run.settings.maintainer_email, true);
  con.WriteMessage(" " + run.settings.maintainer_phone, true);
  con.MoveCursor(11, 1);
  con.EndProgram();
}

// Only the game file's existence at the end decides: the commands' outcomes are not read.
Next Conversion(Run& run) {
  Console& con = run.console;
  const std::string source = SourceName(run);
  const std::string game = GameFileName(source);
  con.MoveCursor(3, 1);
  con.WriteMessage(" the " + source + " file is being converted", true);
  {
    // The transfer file and both names of the archiver are the folder's, not this run's.
    FolderLock lock = con.LockFolder();
    con.RunCommand("copy", {source, kTransferFile}, true);
    con.RenameFile(kArchiverDataFile, kArchiverWorkingName, kArchiverLinks);
    con.RunCommand("zip", {"-ex", ArgumentFor(game), kTransferFile}, true);
    con.RenameFile(kArchiverWorkingName, kArchiverDataFile, kArchiverLinks);
    con.DeleteFile(kTransferFile);
  }
  if (GameFileExists(con, game)) return {SuccessScreen};
  return {FailureScreen};
}

Next SuccessScreen(Run& run) {
  Console& con = run.console;
  const std::string source = SourceName(run);
  con.MoveCursor(5, 1);
  con.WriteMessage(" the " + source + " file has been converted", true);
  con.WriteMessage(" it is now usable with the trivia game.", true);
  con.WriteMessage(" also if you send it to me as an attached file at", true);
  con.WriteMessage(" " + run.settings.maintainer_email, true);
  con.WriteMessage(" I would very much like to put it up on my web site", true);
  con.WriteMessage(
      " you no longer need the " + source + " file unless you want to work on it further", true);
  con.WriteMessage(" would you like to delete it now Y or N", true);
  Prompt(run);
  if (run.state.last_key.key == "y") {
    con.DeleteFile(source);
    con.WriteMessage(" " + source + " file deleted", true);
  }
  ClearBody(con);
  con.MoveCursor(3, 1);
  con.WriteMessage(" press E to exit program or any other key to continue", true);
  Prompt(run);
  if (run.state.last_key.key == "e") ExitProgram(run);
  con.RestartProgram();
}

// Written on the bottom row, so that every line end scrolls the whole screen up by one.
Next FailureScreen(Run& run) {
  Console& con = run.console;
  const std::string game = GameFileName(SourceName(run));
  con.MoveCursor(25, 1);
  con.WriteMessage(" for some reason the " + game + " file did not get converted", true);
  con.WriteMessage("to a file that can be used with the trivia game.", true);
  con.WriteMessage(" please write or call me and I will try to help you", true);
  con.WriteMessage(" " + run.settings.maintainer_email, true);
  con.WriteMessage(" " + run.settings.maintainer_phone, true);
  con.WriteMessage(" ", true);
  con.MoveCursor(25, 1);
  con.EndProgram();
}

}  // namespace

Next ConvertForGame(Run& run) {
  if (GameFileExists(run.console, GameFileName(SourceName(run)))) return {ExistingGameFileScreen};
  return {Conversion};
}

}  // namespace vellicor

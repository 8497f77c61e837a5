#include <string>
#include <string_view>

#include "console/ascii_case.h"
#include "console/line_editor.h"
#include "dialogue/screens.h"
#include "qafile/file_name.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// The four lines of one invalid-name screen.
struct InvalidName {
  std::string_view because;
  std::string_view try_again;
  std::string_view press_key;
};

constexpr InvalidName kEmptyName = {" because you didn't enter anything", " Please try again",
                                    " Press any key to continue"};
constexpr InvalidName kLongName = {" because you entered more than 8 letters", " please try again",
                                   " press any key to continue"};
constexpr InvalidName kBadCharacter = {" because you entered something that was not a letter",
                                       " please try again", " press any key to continue"};
constexpr InvalidName kDeviceName = {" because the computer keeps that name for a device",
                                     " please try again", " press any key to continue"};

Next RefuseName(Dialogue& dialogue, const InvalidName& screen) {
  Console& console = dialogue.console;
  console.MoveCursor(7, 1);
  console.WriteMessage(" Sorry that was an invalid file name", true);
  console.WriteMessage(screen.because, true);
  console.WriteMessage(screen.try_again, true);
  console.WriteMessage(screen.press_key, true);
  Prompt(dialogue);
  return {NewFileEntry};
}

// Something that is no question file has the name (a link, a folder, a pipe, a device): the
// program will not write there, so another name is asked for before anything else is typed.
Next RefuseTakenName(Dialogue& dialogue) {
  Console& console = dialogue.console;
  console.MoveCursor(7, 1);
  console.WriteMessage(
      " Sorry but there is already something called " + dialogue.state.current_file_name + " here",
      true);
  console.WriteMessage(" that is not a question and answer file this program can write to", true);
  console.WriteMessage(" please try another name", true);
  console.WriteMessage(" press any key to continue", true);
  Prompt(dialogue);
  return {NewFileEntry};
}

// Nothing of the existing file changes here: the new file with its header takes its place
// only once it is written whole.
Next FoundFile(Dialogue& dialogue) {
  Console& console = dialogue.console;
  while (true) {
    console.MoveCursor(7, 1);
    console.WriteMessage("A " + dialogue.state.current_file_name + " file was found", true);
    console.WriteMessage(" which is a trivia temperary question and answer file", true);
    console.WriteMessage(
        " press y to over write file or n to rename the file that you want to work on", true);
    Prompt(dialogue);
    if (dialogue.state.last_key.key == "y") {
      dialogue.state.replace_current_file = true;
      return {TitleAuthorEntry};
    }
    if (dialogue.state.last_key.key == "n") return {NewFileEntry};
  }
}

}  // namespace

Next NewFileEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  ClearBody(console);
  // Where a folder seems to hold no question file, or fewer than it does, because the names
  // of some cannot be shown, row 2 says so: above the prompt, where nothing of this dialogue
  // writes or types.
  if (dialogue.state.unshown_file_count > 0) {
    console.MoveCursor(2, 1);
    WriteUnshownFiles(dialogue);
  }
  console.MoveCursor(3, 1);
  console.WriteMessage(" Enter a file name for the trivia file with no extension", true);
  console.WriteMessage(" no more than 8 letters please", true);
  console.MoveCursor(5, 1);
  const std::string typed = ReadLine(console);
  switch (FaultOfName(typed)) {
    case NameFault::kEmpty:
      return RefuseName(dialogue, kEmptyName);
    case NameFault::kTooLong:
      return RefuseName(dialogue, kLongName);
    case NameFault::kBadCharacter:
      return RefuseName(dialogue, kBadCharacter);
    case NameFault::kDeviceName:
      return RefuseName(dialogue, kDeviceName);
    case NameFault::kNone:
      break;
  }
  dialogue.state.current_file_name = QaFileName(UpperAscii(typed));
  dialogue.state.replace_current_file = false;
  // Asked with the exact name the file will be created under, so the screen comes whenever
  // creating it would empty a file that is there, whatever case the file system reports.
  if (!console.FindExact(dialogue.state.current_file_name).empty()) return FoundFile(dialogue);
  if (console.IsNameTaken(dialogue.state.current_file_name)) return RefuseTakenName(dialogue);
  return {TitleAuthorEntry};
}

Next TitleAuthorEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  console.MoveCursor(9, 1);
  console.WriteMessage(" Enter the title for the trivia file no more than 78 characters please",
                       true);
  console.MoveCursor(10, 1);
  const std::string title_line = TitleLine(ReadLine(console));
  console.MoveCursor(17, 1);
  console.WriteMessage(" Enter your name no more than 78 characters please", true);
  console.MoveCursor(18, 1);
  const std::string author_line = AuthorLine(ReadLine(console));
  if (!WriteHeader(console, dialogue.state.current_file_name, title_line, author_line,
                   dialogue.state.replace_current_file)) {
    // A file of the name appeared while the title and author were typed (another run, an
    // import): it is met as a found file, never replaced unasked.
    ClearBody(console);
    if (!console.FindExact(dialogue.state.current_file_name).empty()) return FoundFile(dialogue);
    return RefuseTakenName(dialogue);
  }
  console.ClearScreen();
  return {QuestionEntry};
}

}  // namespace vellicor

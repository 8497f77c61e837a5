#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "console/ascii_case.h"
#include "console/line_editor.h"
#include "dialogue/screens.h"
#include "qafile/file_name.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr std::size_t kMaxNameLength = 8;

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

// The names that the PC takes for its devices whatever the extension: a file of such a name
// could be neither converted nor copied nor deleted there.
constexpr std::string_view kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsDeviceName(std::string_view upper_name) {
  return std::find(std::begin(kDeviceNames), std::end(kDeviceNames), upper_name) !=
         std::end(kDeviceNames);
}

bool IsNameCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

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

// Nothing of the existing file changes here: it is emptied only when the header is written.
Next FoundFile(Dialogue& dialogue) {
  Console& console = dialogue.console;
  while (true) {
    console.MoveCursor(7, 1);
    console.WriteMessage("A " + dialogue.state.current_file_name + " file was found", true);
    console.WriteMessage(" which is a trivia temperary question and answer file", true);
    console.WriteMessage(
        " press y to over write file or n to rename the file that you want to work on", true);
    Prompt(dialogue);
    if (dialogue.state.last_key.key == "y") return {TitleAuthorEntry};
    if (dialogue.state.last_key.key == "n") return {NewFileEntry};
  }
}

}  // namespace

Next NewFileEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  ClearBody(console);
  console.MoveCursor(3, 1);
  console.WriteMessage(" Enter a file name for the trivia file with no extension", true);
  console.WriteMessage(" no more than 8 letters please", true);
  console.MoveCursor(5, 1);
  // Blanks count as characters: the lengths are tested on the name as typed.
  const std::string typed = ReadLine(console);
  if (typed.empty()) return RefuseName(dialogue, kEmptyName);
  if (typed.size() > kMaxNameLength) return RefuseName(dialogue, kLongName);
  const std::string name = UpperAscii(typed);
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
    return RefuseName(dialogue, kBadCharacter);
  if (IsDeviceName(name)) return RefuseName(dialogue, kDeviceName);
  dialogue.state.current_file_name = QaFileName(name);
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
  WriteHeader(console, dialogue.state.current_file_name, title_line, author_line);
  console.ClearScreen();
  return {QuestionEntry};
}

}  // namespace vellicor

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "console/ascii_case.h"
#include "console/line_editor.h"
#include "dialogue/screens.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr std::size_t kMaxNameLength = 8;
constexpr std::string_view kExtension = ".TTF";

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
  Console& con = dialogue.console;
  con.MoveCursor(7, 1);
  con.WriteMessage(" Sorry that was an invalid file name", true);
  con.WriteMessage(screen.because, true);
  con.WriteMessage(screen.try_again, true);
  con.WriteMessage(screen.press_key, true);
  Prompt(dialogue);
  return {NewFileEntry};
}

// Something that is no question file has the name (a link, a folder, a pipe, a device): the
// program will not write there, so another name is asked for before anything else is typed.
Next RefuseTakenName(Dialogue& dialogue) {
  Console& con = dialogue.console;
  con.MoveCursor(7, 1);
  con.WriteMessage(
      " Sorry but there is already something called " + dialogue.state.current_file_name + " here",
      true);
  con.WriteMessage(" that is not a question and answer file this program can write to", true);
  con.WriteMessage(" please try another name", true);
  con.WriteMessage(" press any key to continue", true);
  Prompt(dialogue);
  return {NewFileEntry};
}

// Nothing of the existing file changes here: it is emptied only when the header is written.
Next FoundFile(Dialogue& dialogue) {
  Console& con = dialogue.console;
  while (true) {
    con.MoveCursor(7, 1);
    con.WriteMessage("A " + dialogue.state.current_file_name + " file was found", true);
    con.WriteMessage(" which is a trivia temperary question and answer file", true);
    con.WriteMessage(" press y to over write file or n to rename the file that you want to work on",
                     true);
    Prompt(dialogue);
    if (dialogue.state.last_key.key == "y") return {TitleAuthorEntry};
    if (dialogue.state.last_key.key == "n") return {NewFileEntry};
  }
}

}  // namespace

Next NewFileEntry(Dialogue& dialogue) {
  Console& con = dialogue.console;
  ClearBody(con);
  con.MoveCursor(3, 1);
  con.WriteMessage(" Enter a file name for the trivia file with no extension", true);
  con.WriteMessage(" no more than 8 letters please", true);
  con.MoveCursor(5, 1);
  // Blanks count as characters: the lengths are tested on the name as typed.
  const std::string typed = ReadLine(con);
  if (typed.empty()) return RefuseName(dialogue, kEmptyName);
  if (typed.size() > kMaxNameLength) return RefuseName(dialogue, kLongName);
  const std::string name = UpperAscii(typed);
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
    return RefuseName(dialogue, kBadCharacter);
  if (IsDeviceName(name)) return RefuseName(dialogue, kDeviceName);
  dialogue.state.current_file_name = name + std::string(kExtension);
  // Asked with the exact name the file will be created under, so the screen comes whenever
  // creating it would empty a file that is there, whatever case the file system reports.
  if (!con.FindExact(dialogue.state.current_file_name).empty()) return FoundFile(dialogue);
  if (con.IsNameTaken(dialogue.state.current_file_name)) return RefuseTakenName(dialogue);
  return {TitleAuthorEntry};
}

Next TitleAuthorEntry(Dialogue& dialogue) {
  Console& con = dialogue.console;
  con.MoveCursor(9, 1);
  con.WriteMessage(" Enter the title for the trivia file no more than 78 characters please", true);
  con.MoveCursor(10, 1);
  const std::string title_line = TitleLine(ReadLine(con));
  con.MoveCursor(17, 1);
  con.WriteMessage(" Enter your name no more than 78 characters please", true);
  con.MoveCursor(18, 1);
  const std::string author_line = AuthorLine(ReadLine(con));
  WriteHeader(con, dialogue.state.current_file_name, title_line, author_line);
  con.ClearScreen();
  return {QuestionEntry};
}

}  // namespace vellicor

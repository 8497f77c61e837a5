/*
 * Draws the two opening menus and turns the key pressed into the next screen, which is handed back
 * in Next rather than called. A key that fits no choice hands back the same menu, so it is drawn
 * again.
 */
#include "dialogue/screens.h"

namespace vellicor {

namespace {

constexpr std::string_view kChoose = " press the number of your choice";

// Both menus: the body blanked, their two choices on rows 3 and 4, the request on row 6,
// and the key.
void ShowMenu(Dialogue& dialogue, std::string_view first, std::string_view second,
              SourcePlace where = SourcePlace::Here()) {
  Console& console = dialogue.console;
  ClearBody(console);
  console.MoveCursor(3, 1, where);
  console.WriteMessage(first, true, where);
  console.WriteMessage(second, true, where);
  console.MoveCursor(6, 1, where);
  console.WriteMessage(kChoose, false, where);
  Prompt(dialogue, where);
}

}  // namespace

Next MainMenu(Dialogue& dialogue) {
  ShowMenu(dialogue, " 1 = create a new question and answer file",
           " 2 = add to or convert an existing question and answer file");
  if (dialogue.state.last_key.value == 1) return {NewFileEntry};
  if (dialogue.state.last_key.value == 2) return {ExistingFileMenu};
  return {MainMenu};
}

Next ExistingFileMenu(Dialogue& dialogue) {
  ShowMenu(dialogue, " 1 = convert a question and answer file",
           " 2 =  add to an existing question and answer file");
  // Stored before it is tested, so a wrong key stays here until this menu runs again.
  // SavedFilePicker takes 1 as convert and any other value as add to, so just 1 and 2 may pass on
  // to it.
  dialogue.state.picker_mode = dialogue.state.last_key.value;
  if (dialogue.state.picker_mode == 1 || dialogue.state.picker_mode == 2) return {SavedFilePicker};
  return {ExistingFileMenu};
}

}  // namespace vellicor

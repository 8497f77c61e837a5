#include "dialogue/screens.h"

namespace vellicor {

namespace {

constexpr std::string_view kChoose = " press the number of your choice";

}  // namespace

Next MainMenu(Run& run) {
  Console& con = run.console;
  ClearBody(con);
  con.MoveCursor(3, 1);
  con.WriteMessage(" 1 = create a new question and answer file", true);
  con.WriteMessage(" 2 = add to or convert an existing question and answer file", true);
  con.MoveCursor(6, 1);
  con.WriteMessage(kChoose, false);
  Prompt(run);
  if (run.state.last_key.value == 1) return {NewFileEntry};
  if (run.state.last_key.value == 2) return {ExistingFileMenu};
  return {MainMenu};
}

Next ExistingFileMenu(Run& run) {
  Console& con = run.console;
  ClearBody(con);
  con.MoveCursor(3, 1);
  con.WriteMessage(" 1 = convert a question and answer file", true);
  con.WriteMessage(" 2 =  add to an existing question and answer file", true);
  con.MoveCursor(6, 1);
  con.WriteMessage(kChoose, false);
  Prompt(run);
  run.state.picker_mode = run.state.last_key.value;
  if (run.state.picker_mode == 1 || run.state.picker_mode == 2) return {SavedFilePicker};
  return {ExistingFileMenu};
}

}  // namespace vellicor

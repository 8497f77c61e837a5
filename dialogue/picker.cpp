#include <algorithm>
#include <cmath>
#include <string>

#include "console/line_editor.h"
#include "console/number_text.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

constexpr std::string_view kHeading = " list of saved question and answer files";
constexpr std::string_view kAskNumber =
    " Please enter the number of the saved question and answer file to";
constexpr int kGridTop = 5;
constexpr int kGridColumns = 5;
constexpr int kGridStep = 15;
// Rows 5 to 25, five entries a row.
constexpr int kGridRoom = (kRows - kGridTop + 1) * kGridColumns;
// A full list's last page leaves rows free below its grid for the two lines that say what is
// not listed, after one blank row.
constexpr int kLastPageRows = ((kMaxSavedFiles - 1) % kGridRoom) / kGridColumns + 1;
static_assert(kGridTop + kLastPageRows + 2 <= kRows);

// Below the last page's grid: how many files the list could not hold, and why.
void WriteUnlisted(Dialogue& dialogue, int entries_on_page) {
  Console& con = dialogue.console;
  const int unlisted = static_cast<int>(dialogue.state.unlisted_file_count);
  con.MoveCursor(kGridTop + (entries_on_page + kGridColumns - 1) / kGridColumns + 1, 1);
  con.WriteNumber(static_cast<float>(unlisted), false);
  con.WriteMessage(unlisted == 1
                       ? "more question and answer file is in this directory but not listed"
                       : "more question and answer files are in this directory but not listed",
                   true);
  con.WriteMessage(
      " this program keeps no more than " + std::to_string(kMaxSavedFiles) + " files in its list",
      false);
}

// One page of the grid: entries first to last, numbered as in the whole list.
void WriteGrid(Dialogue& dialogue, int first, int last) {
  Console& con = dialogue.console;
  for (int k = first; k <= last; ++k) {
    const int place = k - first;
    const int column = 1 + (place % kGridColumns) * kGridStep;
    con.MoveCursor(kGridTop + place / kGridColumns, column);
    const std::string& name = dialogue.state.saved_files[k];
    const std::string number = NumberText(static_cast<float>(k));
    std::string text = "= " + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    // A long name may run into the next entry, but the message road must not reach column
    // 80: on row 25 that scrolls the whole screen.
    text.resize(std::min(text.size(), static_cast<std::size_t>(kColumns - column) - number.size()));
    con.WriteNumber(static_cast<float>(k), false);
    con.WriteMessage(text, false);
  }
}

// The typed choice, or 0 when it is no number in range. A number too large to hold is as
// much out of range as any other.
float ChoiceValue(const std::string& text) {
  try {
    return NumericValue(text);
  } catch (const RunError& error) {
    if (error.code() != ErrorCode::kOverflow) throw;
    return 0;
  }
}

}  // namespace

Next SavedFilePicker(Dialogue& dialogue) {
  Console& con = dialogue.console;
  const int count = static_cast<int>(dialogue.state.saved_file_count);
  const int pages = count > 0 ? (count + kGridRoom - 1) / kGridRoom : 1;
  int page = 0;
  while (true) {
    ClearBody(con);
    con.MoveCursor(3, 1);
    con.WriteMessage(kHeading, true);
    ClearBody(con);
    const int first = page * kGridRoom + 1;
    const int last = std::min(count, first + kGridRoom - 1);
    const bool last_page = page == pages - 1;
    WriteGrid(dialogue, first, last);
    if (last_page && dialogue.state.unlisted_file_count > 0) {
      WriteUnlisted(dialogue, last - first + 1);
    }
    if (pages > 1) {
      // Row 4 is free: it tells that the list goes on and how to reach the rest.
      con.MoveCursor(4, 1);
      con.WriteMessage(
          " page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
              (last_page ? ", press enter for the first page" : ", press enter for the next page"),
          false);
    }
    con.MoveCursor(3, 1);
    con.WriteMessage(kAskNumber, false);
    con.WriteMessage(dialogue.state.picker_mode == 1 ? " convert" : " add to", false);
    con.MoveCursor(3, 75);
    const float value = ChoiceValue(ReadLine(con));
    if (value >= 1 && value <= static_cast<float>(count)) {
      dialogue.state.chosen_file_number = std::nearbyint(value);
      break;
    }
    // Every redraw turns to the next page, so that every saved file can be seen.
    page = (page + 1) % pages;
  }
  dialogue.state.current_file_name =
      dialogue.state.saved_files[static_cast<std::size_t>(dialogue.state.chosen_file_number)];
  ClearBody(con);
  if (dialogue.state.picker_mode == 1) return {ConvertForGame};
  return {QuestionEntry};
}

}  // namespace vellicor

#include <algorithm>
#include <cmath>
#include <string>

#include "console/line_editor.h"
#include "console/number_text.h"
#include "dialogue/screens.h"
#include "qafile/file_name.h"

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
  Console& console = dialogue.console;
  const int unlisted = static_cast<int>(dialogue.state.unlisted_file_count);
  console.MoveCursor(kGridTop + (entries_on_page + kGridColumns - 1) / kGridColumns + 1, 1);
  console.WriteNumber(static_cast<float>(unlisted), false);
  console.WriteMessage(unlisted == 1
                           ? "more question and answer file is in this directory but not listed"
                           : "more question and answer files are in this directory but not listed",
                       true);
  console.WriteMessage(
      " this program keeps no more than " + std::to_string(kMaxSavedFiles) + " files in its list",
      false);
}

// The files left out because their names hold characters the PC character set cannot show,
// in one line: below the last page's grid and what it says of the files past the list, or
// on row 4 where the grid leaves no room below it (a list of one page has that row free).
void WriteUnshown(Dialogue& dialogue, int entries_on_page) {
  int row = kGridTop + (entries_on_page + kGridColumns - 1) / kGridColumns + 1;
  if (dialogue.state.unlisted_file_count > 0) row += 2;
  if (row > kRows) row = 4;
  dialogue.console.MoveCursor(row, 1);
  WriteUnshownFiles(dialogue);
}

// One page of the grid: entries first to last, numbered as in the whole list.
void WriteGrid(Dialogue& dialogue, int first, int last) {
  Console& console = dialogue.console;
  for (int k = first; k <= last; ++k) {
    const int place = k - first;
    const int column = 1 + (place % kGridColumns) * kGridStep;
    console.MoveCursor(kGridTop + place / kGridColumns, column);
    const std::string& name = dialogue.state.saved_files[k];
    const std::string number = NumberText(static_cast<float>(k));
    std::string text = "= " + ListedName(name);
    // A long name may run into the next entry, but the message road must not reach column
    // 80: on row 25 that scrolls the whole screen.
    text.resize(std::min(text.size(), static_cast<std::size_t>(kColumns - column) - number.size()));
    console.WriteNumber(static_cast<float>(k), false);
    console.WriteMessage(text, false);
  }
}

}  // namespace

void WriteUnshownFiles(Dialogue& dialogue, SourcePlace where) {
  const int unshown = static_cast<int>(dialogue.state.unshown_file_count);
  dialogue.console.WriteNumber(static_cast<float>(unshown), false, where);
  dialogue.console.WriteMessage(
      unshown == 1 ? "file not listed: its name holds letters this program can not show"
                   : "files not listed: their names hold letters this program can not show",
      false, where);
}

Next SavedFilePicker(Dialogue& dialogue) {
  Console& console = dialogue.console;
  const int count = static_cast<int>(dialogue.state.saved_file_count);
  const int pages = count > 0 ? (count + kGridRoom - 1) / kGridRoom : 1;
  int page = 0;
  while (true) {
    ClearBody(console);
    console.MoveCursor(3, 1);
    console.WriteMessage(kHeading, true);
    ClearBody(console);
    const int first = page * kGridRoom + 1;
    const int last = std::min(count, first + kGridRoom - 1);
    const bool last_page = page == pages - 1;
    WriteGrid(dialogue, first, last);
    if (last_page && dialogue.state.unlisted_file_count > 0) {
      WriteUnlisted(dialogue, last - first + 1);
    }
    if (last_page && dialogue.state.unshown_file_count > 0) {
      WriteUnshown(dialogue, last - first + 1);
    }
    if (pages > 1) {
      // Row 4 is free: it tells that the list goes on and how to reach the rest.
      console.MoveCursor(4, 1);
      console.WriteMessage(
          " page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
              (last_page ? ", press enter for the first page" : ", press enter for the next page"),
          false);
    }
    console.MoveCursor(3, 1);
    console.WriteMessage(kAskNumber, false);
    console.WriteMessage(dialogue.state.picker_mode == 1 ? " convert" : " add to", false);
    console.MoveCursor(3, 75);
    // A number too large to hold is as much out of range as any other.
    const float value = TryNumericValue(ReadLine(console)).value_or(0);
    if (value >= 1 && value <= static_cast<float>(count)) {
      dialogue.state.chosen_file_number = std::nearbyint(value);
      break;
    }
    // Every redraw turns to the next page, so that every saved file can be seen.
    page = (page + 1) % pages;
  }
  dialogue.state.current_file_name =
      dialogue.state.saved_files[static_cast<std::size_t>(dialogue.state.chosen_file_number)];
  ClearBody(console);
  if (dialogue.state.picker_mode == 1) return {ConvertForGame};
  return {QuestionEntry};
}

}  // namespace vellicor

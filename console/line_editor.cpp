#include "console/line_editor.h"

#include <algorithm>
#include <vector>

namespace vellicor {

namespace {

// Where the line stands on the screen. The line runs on from its start over as many rows as
// it needs; each further row is opened by the screen writer's line end, which may scroll rows
// 1 to 24, so the rows already used are followed through the screen's scroll count.
class LineView {
 public:
  LineView(Screen& screen, std::uint8_t attr)
      : screen_(screen), attr_(attr), start_offset_(screen.CursorColumn() - 1) {
    rows_.push_back(screen.CursorRow());
  }

  // Draws positions `from` to the end of the line, and blanks over what an older, longer
  // line had there.
  void Redraw(const std::string& line, std::size_t from, std::size_t old_length) {
    const std::size_t end = std::max(line.size(), old_length);
    for (std::size_t i = from; i < end; ++i) {
      Put(i, i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' ');
    }
  }

  // The cursor at the editing position. At the end of a line that fills its last row to
  // column 80, it stays in column 80 as the screen writer's pending wrap shows it.
  void PlaceCursor(std::size_t pos, std::size_t length) {
    const std::size_t offset = start_offset_ + pos;
    if (pos == length && pos > 0 && offset % kColumns == 0) {
      screen_.SetCursor(rows_[offset / kColumns - 1], kColumns);
    } else {
      screen_.SetCursor(rows_[offset / kColumns], static_cast<int>(offset % kColumns) + 1);
    }
  }

  // The cursor passes to the end of the text; one line end follows from there.
  void EndLine(std::size_t length) {
    PlaceCursor(length, length);
    screen_.WriterLineEnd(attr_);
  }

 private:
  // Typed control characters are stored as they are, never acted upon, so cells are
  // written directly.
  void Put(std::size_t i, std::uint8_t ch) {
    const std::size_t offset = start_offset_ + i;
    const std::size_t row_index = offset / kColumns;
    while (rows_.size() <= row_index) OpenRow();
    screen_.Set(rows_[row_index], static_cast<int>(offset % kColumns) + 1, Cell{ch, attr_});
  }

  void OpenRow() {
    screen_.SetCursor(rows_.back(), kColumns);
    const long before = screen_.ScrollCount();
    screen_.WriterLineEnd(attr_);
    const long moved = screen_.ScrollCount() - before;
    for (int& row : rows_) {
      if (row <= kScrollBottom) row -= static_cast<int>(moved);
    }
    rows_.push_back(screen_.CursorRow());
  }

  Screen& screen_;
  std::uint8_t attr_;
  std::size_t start_offset_;
  std::vector<int> rows_;  // the screen row of each 80-column stretch of the line
};

}  // namespace

std::string ReadLine(Console& console, SourcePlace where) {
  LineEdit edit;
  LineView view(console.screen(), console.CurrentAttribute());
  while (true) {
    const std::string key =
        console.WaitKey(edit.insert ? CursorShape::kBlock : CursorShape::kUnderline, where);
    const std::size_t old_length = edit.line.size();
    const KeyEffect result = ApplyKey(edit, key);
    if (result.brk) console.Break();
    if (result.bell) console.Bell();
    if (result.changed_from) view.Redraw(edit.line, *result.changed_from, old_length);
    if (result.enter) {
      view.EndLine(edit.line.size());
      return edit.line;
    }
    view.PlaceCursor(edit.pos, edit.line.size());
  }
}

}  // namespace vellicor

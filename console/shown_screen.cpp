/*
 * Compares the screen model with a copy of the cells the window last showed and returns the
 * difference as a Drawing. Update deals in turn with a window that is too small, one whose content
 * is unknown, and a scroll, and only then compares cells. Each step changes the copy as the
 * terminal is to change the window, so a Drawing that is dropped or carried out in another order
 * leaves the two apart.
 */
#include "console/shown_screen.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace vellicor {

namespace {

constexpr int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }

// Rows are compared as bytes.
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);

}  // namespace

std::vector<std::string> SizeNotice(int rows, int columns) {
  const std::string text = "Vellicor needs a window of at least " + std::to_string(kColumns) + "x" +
                           std::to_string(kRows) + "; this one is " + std::to_string(columns) +
                           "x" + std::to_string(rows) + ".";
  const auto width = static_cast<std::size_t>(columns > 0 ? columns : kColumns);
  const int most = rows > 0 ? rows : kRows;
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty() && static_cast<int>(lines.size()) < most) {
    std::size_t length = std::min(rest.size(), width);
    if (length < rest.size()) {
      // The search starts one past the line, so a word that just fills the width stays whole: at
      // width 8 the blank at index 8 ends "Vellicor", while at width 5 none is found and "Velli"
      // is cut off.
      const std::size_t blank = rest.rfind(' ', length);
      if (blank != std::string_view::npos && blank > 0) length = blank;
    }
    lines.emplace_back(rest.substr(0, length));
    rest.remove_prefix(length);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

bool ShownScreen::Resize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return false;
  rows_ = rows;
  columns_ = columns;
  Invalidate();
  return true;
}

bool ShownScreen::Fits() const {
  return (rows_ == 0 || rows_ >= kRows) && (columns_ == 0 || columns_ >= kColumns);
}

void ShownScreen::Invalidate() {
  shown_valid_ = false;
  notice_shown_ = false;
}

void ShownScreen::Cleared() {
  shown_.fill(Cell{});
  shown_valid_ = Fits();
}

const Cell& ShownScreen::ShownAt(int row, int column) const { return shown_[Index(row, column)]; }
Cell& ShownScreen::ShownAt(int row, int column) { return shown_[Index(row, column)]; }

// When the model has scrolled since the last drawing, the scroll that lets the moved rows
// stay: rows 1-24 scroll for the screen writer, all 25 for the message road; the region that
// saves more rows is taken, and none that saves only about what it costs.
std::optional<RowScroll> ShownScreen::ScrollFor(const Screen& screen) const {
  const long count = screen.ScrollCount() - shown_scrolls_;
  // From 24 rows on, at most one row could be kept (row 25 moving to row 1), which is no gain over
  // the cost below.
  if (count < 1 || count >= kScrollBottom) return std::nullopt;
  const int k = static_cast<int>(count);
  int best_bottom = 0;
  int best_saved = 1;  // a scroll costs about as much as one short row
  for (int bottom : {kScrollBottom, kRows}) {
    int saved = 0;
    for (int row = 1; row + k <= bottom; ++row) {
      bool moved = true, same = true;
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& now = screen.At(row, c);
        moved = moved && now == ShownAt(row + k, c);
        same = same && now == ShownAt(row, c);
      }
      // A row that already looks right where it is, such as a blank one among blanks, gains
      // nothing from the scroll.
      if (moved && !same) ++saved;
    }
    if (saved > best_saved) {
      best_saved = saved;
      best_bottom = bottom;
    }
  }
  if (best_bottom == 0) return std::nullopt;
  return RowScroll{best_bottom, k};
}

void ShownScreen::ApplyScroll(RowScroll scroll) {
  // Going down from the top, each row is read before it is overwritten: with bottom 24 and count
  // 3, row 1 takes row 4, row 21 takes row 24, and rows 22 to 24 become blank.
  for (int row = 1; row <= scroll.bottom; ++row) {
    for (int c = 1; c <= kColumns; ++c) {
      ShownAt(row, c) =
          row + scroll.count <= scroll.bottom ? ShownAt(row + scroll.count, c) : Cell{};
    }
  }
}

Drawing ShownScreen::Update(const Screen& screen, bool can_scroll) {
  Drawing drawing;
  if (!Fits()) {
    drawing.too_small = true;
    if (!notice_shown_) drawing.notice = SizeNotice(rows_, columns_);
    // Later drawings carry no notice until Invalidate resets this, as a change of size does.
    notice_shown_ = true;
    return drawing;
  }
  if (!shown_valid_) {
    drawing.clear = true;
    shown_.fill(Cell{});
    shown_valid_ = true;
    notice_shown_ = false;
  } else if (can_scroll && columns_ <= kColumns) {
    drawing.scroll = ScrollFor(screen);
    if (drawing.scroll) ApplyScroll(*drawing.scroll);
  }
  // Taken over even when no scroll was used: the comparison below brings every row up to date, so
  // these scrolls must not count again.
  shown_scrolls_ = screen.ScrollCount();
  for (int row = 1; row <= kRows; ++row) {
    const Cell* cells = &screen.At(row, 1);
    Cell* shown = &ShownAt(row, 1);
    // Most rows are as shown: a key typed changes a cell or two.
    if (std::memcmp(cells, shown, sizeof(Cell) * kColumns) == 0) continue;
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& cell = cells[c - 1];
      if (cell == shown[c - 1]) continue;
      shown[c - 1] = cell;
      // Neighbouring changes share a span: columns 5, 6 and 8 give 5-6 and 8-8.
      if (!drawing.spans.empty() && drawing.spans.back().row == row &&
          drawing.spans.back().last == c - 1) {
        drawing.spans.back().last = c;
      } else {
        drawing.spans.push_back(CellSpan{row, c, c});
      }
    }
  }
  return drawing;
}

}  // namespace vellicor

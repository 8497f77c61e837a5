#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace vellicor {

// Cells of one row, from column `first` to `last`, that a drawing writes as the screen has
// them.
struct CellSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  bool operator==(const CellSpan&) const = default;
};

// Rows 1 to `bottom` of the window move up by `count` rows; those that come in at the bottom
// are blank in the console's colours.
struct RowScroll {
  int bottom = 0;
  int count = 0;
  bool operator==(const RowScroll&) const = default;
};

// What one drawing does to make the window show the screen model, in this order.
struct Drawing {
  // The window is too small for the screen, and nothing of it is drawn. The first drawing so
  // clears the window and shows these lines, each from column 1 of rows 1, 2, ...
  bool too_small = false;
  std::vector<std::string> notice;
  // The window shows nothing known: it is cleared first, blank in the console's colours.
  bool clear = false;
  std::optional<RowScroll> scroll;
  // Every cell that then still differs from the screen, row by row.
  std::vector<CellSpan> spans;
};

// The notice of a window too small, broken at blanks into lines of at most `columns`
// characters (a longer word is cut), as many as the window has rows. A size of 0 is not known.
std::vector<std::string> SizeNotice(int rows, int columns);

// What the window shows of the screen model, and its size: the one difference that every
// terminal draws by. Pure: the terminal turns a Drawing into its own writes.
class ShownScreen {
 public:
  // The window's size; 0 means unknown and is taken as large enough. A change (true) means
  // the window shows nothing known.
  bool Resize(int rows, int columns);
  bool Fits() const;
  // The window no longer shows what was drawn (another program had it): the next drawing
  // starts from an empty window.
  void Invalidate();
  // The terminal cleared the window: it shows blank cells in the console's colours.
  void Cleared();
  // The window shows the screen as the last drawing left it.
  bool ShowsScreen() const { return Fits() && shown_valid_; }

  // The steps that bring the window from what it shows to `screen`; from then on it shows
  // `screen`. `can_scroll`: the terminal can move rows as the model scrolled them, which is
  // used only where the window is no wider than the screen (beside it the rows are not ours).
  Drawing Update(const Screen& screen, bool can_scroll);

 private:
  std::optional<RowScroll> ScrollFor(const Screen& screen) const;
  void ApplyScroll(RowScroll scroll);
  const Cell& ShownAt(int row, int column) const;
  Cell& ShownAt(int row, int column);

  int rows_ = 0;
  int columns_ = 0;
  std::array<Cell, std::size_t{kRows} * kColumns> shown_{};
  bool shown_valid_ = false;  // the window shows shown_ (else it must be cleared first)
  bool notice_shown_ = false;
  long shown_scrolls_ = 0;
};

}  // namespace vellicor

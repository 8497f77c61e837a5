/*
 * Checks a drawing in two ways: against a written list of its steps, and by carrying them out on a
 * plain array of cells that must then equal the screen. The first test runs a table of single
 * changes, each with a fresh ShownScreen. The second takes one ShownScreen through a series of
 * sizes, where a step starts from the state the step before it left. The last two cover what a
 * clearing by the terminal and a repeated size do to that state.
 */
#include "console/shown_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using Cells = std::array<Cell, std::size_t{kRows} * kColumns>;

// Rows and columns count from 1 and the array lies row by row: with 80 columns, row 2, column 1 is
// index 80. Both must be on the screen, since the index is not checked.
Cell& At(Cells& cells, int row, int column) {
  return cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

// A window of its own: what a terminal that follows the drawing's steps would show.
void Apply(const Drawing& drawing, const Screen& screen, Cells& window) {
  // The order matters: the spans name only cells that still differ after the clear and the scroll,
  // so drawing them earlier would leave wrong cells behind.
  if (drawing.clear) window.fill(Cell{});
  if (drawing.scroll) {
    const RowScroll s = *drawing.scroll;
    for (int row = 1; row <= s.bottom; ++row) {
      for (int c = 1; c <= kColumns; ++c) {
        // Going down the rows, a source row is read before it is overwritten. With bottom 25 and
        // count 2, row 1 takes row 3, row 23 takes row 25, and rows 24 and 25 become blank.
        At(window, row, c) = row + s.count <= s.bottom ? At(window, row + s.count, c) : Cell{};
      }
    }
  }
  for (const CellSpan& span : drawing.spans) {
    for (int c = span.first; c <= span.last; ++c) {
      At(window, span.row, c) = screen.At(span.row, c);
    }
  }
}

// Starts at column 1 and leaves the cells behind the text as they were; the text must fit in the
// row.
void Fill(Screen& screen, int row, const std::string& text, std::uint8_t attr = 7) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.Set(row, static_cast<int>(i) + 1, Cell{static_cast<std::uint8_t>(text[i]), attr});
  }
}

// Rows that differ from each other, so that a moved row is told from one that stayed: row r
// holds the r-th letter in columns 1 to 10.
Screen Lines() {
  Screen screen;
  // Row 1 gets ten times A, row 25 ten times Y. The other columns stay blank, so a row that
  // changes as a whole gives the span 1 to 10.
  for (int row = 1; row <= kRows; ++row) Fill(screen, row, std::string(10, 'A' + row - 1));
  return screen;
}

// Columns 1 to 10 of each row from `top` to `bottom`.
std::vector<CellSpan> Rows(int top, int bottom) {
  std::vector<CellSpan> spans;
  for (int row = top; row <= bottom; ++row) spans.push_back({row, 1, 10});
  return spans;
}

// The cursor's row decides what moves: from row 24 it is rows 1 to 24, and row 25 stays; from row
// 25, as in MessageLineEnd, it is the whole screen.
void WriterLineEnd(Screen& screen) {
  screen.SetCursor(24, 1);
  screen.WriterLineEnd(7);
}

void MessageLineEnd(Screen& screen) {
  screen.SetCursor(25, 1);
  screen.MessageChar('\n', 7);
}

struct Window {
  int rows = kRows;
  int columns = kColumns;
};

TEST(ShownScreenTest, ADrawingHoldsWhatChangedAndBringsTheWindowToTheScreen) {
  struct Case {
    const char* what;
    Window window;
    bool drawn_before;  // the screen of Lines() was drawn, and the window shows it
    void (*change)(Screen&);
    bool can_scroll;
    bool clear;
    std::optional<RowScroll> scroll;
    std::vector<CellSpan> spans;
  };
  const Case kCases[] = {
      {"nothing known: cleared, then only the cells that are not blank",
       {},
       false,
       [](Screen& s) {
         s = Lines();
         Fill(s, 25, "end", 0x1E);
       },
       true,
       true,
       std::nullopt,
       Rows(1, 25)},
      {"nothing changed", {}, true, [](Screen&) {}, true, false, std::nullopt, {}},
      {"a cell whose colour alone changed",
       {},
       true,
       [](Screen& s) {
         // Row 3 already holds C, so only the attribute differs.
         s.Set(3, 2, Cell{'C', 0x1F});
       },
       true,
       false,
       std::nullopt,
       {{3, 2, 2}}},
      {"neighbouring cells make one span, a gap two, a new row another",
       {},
       true,
       [](Screen& s) {
         // Column 80 of row 12 and column 1 of row 13 are neighbours in the array, yet must not
         // join into one span.
         for (int column : {4, 5, 6, 9, 80}) s.Set(12, column, Cell{'x', 7});
         s.Set(13, 1, Cell{'R', 7});
       },
       true,
       false,
       std::nullopt,
       {{12, 4, 6}, {12, 9, 9}, {12, 80, 80}, {13, 1, 1}}},
      {"the writer's line end: rows 1-24 move up, only the row that came in is drawn",
       {},
       true,
       [](Screen& s) {
         WriterLineEnd(s);
         Fill(s, 24, "new");
       },
       true,
       false,
       RowScroll{kScrollBottom, 1},
       {{24, 1, 3}}},
      {"the message road's line end: all 25 rows move up",
       {},
       true,
       [](Screen& s) {
         // Two line ends between drawings become one scroll by 2. The rows that come in are blank
         // on both sides, so no span is left.
         MessageLineEnd(s);
         MessageLineEnd(s);
       },
       true,
       false,
       RowScroll{kRows, 2},
       {}},
      {"a terminal that cannot scroll gets every row that changed",
       {},
       true,
       [](Screen& s) { MessageLineEnd(s); },
       false,
       false,
       std::nullopt,
       Rows(1, 25)},
      {"a window wider than the screen is not scrolled: beside it the rows are not ours",
       {kRows, 100},
       true,
       [](Screen& s) { WriterLineEnd(s); },
       true,
       false,
       std::nullopt,
       Rows(1, 24)},
      {"a scroll that keeps only one row is not worth it",
       {},
       true,
       [](Screen& s) {
         // A scroll by 1 would bring the B row from row 2 to row 1 and save that row alone. The
         // fill comes last, or the line end would move it off the screen.
         s.Clear(7);
         WriterLineEnd(s);
         Fill(s, 1, std::string(10, 'B'));
       },
       true,
       false,
       std::nullopt,
       Rows(1, 25)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ShownScreen shown;
    EXPECT_TRUE(shown.Resize(c.window.rows, c.window.columns));
    Cells window{};
    Screen screen;
    if (c.drawn_before) {
      screen = Lines();
      // Follows the first drawing too, so that the window holds the cells from which the next one
      // starts.
      Apply(shown.Update(screen, c.can_scroll), screen, window);
    }
    c.change(screen);
    const Drawing drawing = shown.Update(screen, c.can_scroll);
    EXPECT_FALSE(drawing.too_small);
    EXPECT_TRUE(drawing.notice.empty());
    EXPECT_EQ(drawing.clear, c.clear);
    EXPECT_EQ(drawing.scroll, c.scroll);
    EXPECT_EQ(drawing.spans, c.spans);
    Apply(drawing, screen, window);
    // Compares all cells, not just those in the spans, so a changed cell that the drawing left out
    // is found as well.
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        ASSERT_EQ(At(window, row, column), screen.At(row, column)) << row << "," << column;
      }
    }
    EXPECT_TRUE(shown.ShowsScreen());
    EXPECT_TRUE(shown.Update(screen, c.can_scroll).spans.empty()) << "drawn twice";
  }
}

TEST(ShownScreenTest, AWindowTooSmallGetsTheNoticeOnceAndTheWholeScreenWhenItFitsAgain) {
  struct Step {
    const char* what;
    std::optional<Window> resize;  // none: the window was invalidated instead
    bool too_small;
    std::vector<std::string> notice;
    bool clear;
  };
  // Window lists rows first, the notice columns first. The full text with 60x20 has 61 characters,
  // one too many for 60 columns, so its last word goes to a second line; at 79 columns it fits in
  // one.
  const Step kSteps[] = {
      {"drawn whole in a window that fits", Window{}, false, {}, true},
      {"a window of 60x20",
       Window{20, 60},
       true,
       {"Vellicor needs a window of at least 80x25; this one is", "60x20."},
       false},
      {"the same size again: the notice is not given twice", Window{20, 60}, true, {}, false},
      {"another program had the window: the notice again",
       std::nullopt,
       true,
       {"Vellicor needs a window of at least 80x25; this one is", "60x20."},
       false},
      {"one column short",
       Window{kRows, 79},
       true,
       {"Vellicor needs a window of at least 80x25; this one is 79x25."},
       false},
      {"one row short, the width not known",
       Window{24, 0},
       true,
       {"Vellicor needs a window of at least 80x25; this one is 0x24."},
       false},
      {"large enough again: drawn whole", Window{30, 90}, false, {}, true},
      {"a size not known is taken as large enough", Window{0, 0}, false, {}, true},
  };
  ShownScreen shown;
  const Screen screen = Lines();
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (step.resize) {
      shown.Resize(step.resize->rows, step.resize->columns);
    } else {
      shown.Invalidate();
    }
    EXPECT_EQ(shown.Fits(), !step.too_small);
    const Drawing drawing = shown.Update(screen, true);
    EXPECT_EQ(drawing.too_small, step.too_small);
    EXPECT_EQ(drawing.notice, step.notice);
    EXPECT_EQ(drawing.clear, step.clear);
    // Lines() is not blank, so a drawing that starts from a cleared window must have spans.
    EXPECT_EQ(drawing.spans.empty(), step.too_small);
    EXPECT_EQ(shown.ShowsScreen(), !step.too_small);
  }
}

TEST(ShownScreenTest, AWindowClearedByTheTerminalIsTakenAsBlank) {
  ShownScreen shown;
  shown.Resize(kRows, kColumns);
  shown.Cleared();
  Screen screen;
  Fill(screen, 2, "ab");
  const Drawing drawing = shown.Update(screen, true);
  EXPECT_FALSE(drawing.clear);
  EXPECT_EQ(drawing.spans, (std::vector<CellSpan>{{2, 1, 2}}));

  // Cleared while too small: the screen is not shown, so it is drawn whole once it fits.
  shown.Resize(10, 40);
  // Blank cells are now known, but the later change of size discards that knowledge, hence the
  // clear at the end.
  shown.Cleared();
  EXPECT_FALSE(shown.ShowsScreen());
  shown.Resize(kRows, kColumns);
  EXPECT_TRUE(shown.Update(screen, true).clear);
}

TEST(ShownScreenTest, OnlyANewSizeCountsAsAChange) {
  ShownScreen shown;
  EXPECT_FALSE(shown.Resize(0, 0)) << "not known, as at the start";
  EXPECT_TRUE(shown.Resize(kRows, kColumns));
  // Without a drawing ShowsScreen() would be false whatever Resize does.
  shown.Update(Screen{}, true);
  EXPECT_FALSE(shown.Resize(kRows, kColumns));
  EXPECT_TRUE(shown.ShowsScreen());
  // One row more still fits, so ShowsScreen() turns false only because the shown cells are no
  // longer known.
  EXPECT_TRUE(shown.Resize(kRows + 1, kColumns));
  EXPECT_FALSE(shown.ShowsScreen());
}

}  // namespace
}  // namespace vellicor

/*
 * Drives both roads of the screen from a model whose rows can be told apart by letter and
 * attribute, then compares cursor, pending wrap, cells and scroll count. Tables cover the
 * character-by-character behaviour, and separate tests cover scrolling because it changes whole
 * rows. The message road must keep the attributes and scroll all 25 rows; the screen writer must
 * set the attributes and leave row 25 out of its scroll.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellicor {
namespace {

// Equals 30, outside the row attributes 1 to 25 that LetteredScreen sets, so a written cell cannot
// pass for an untouched one.
constexpr std::uint8_t kWriterAttr = 0x1E;

// Row r is filled with the letter 'A' + r - 1 in attribute r, so moved rows can be traced.
Screen LetteredScreen() {
  Screen screen;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      // Row 1 holds 'A' and row 25 'Y'. Set leaves the cursor alone, so the screen comes back with
      // the cursor at (1, 1) and a scroll count of 0.
      screen.Set(r, c, Cell{static_cast<std::uint8_t>('A' + r - 1), static_cast<std::uint8_t>(r)});
    }
  }
  return screen;
}

// What RowText gives for row r of LetteredScreen while it is untouched.
std::string Lettered(int r) { return std::string(kColumns, static_cast<char>('A' + r - 1)); }

struct CellCheck {
  int row;
  int column;
  char ch;
  std::uint8_t attr;
};

// Starts at (row, column), feeds `text`, then expects the end position and the listed cells. An
// empty `cells` checks the cursor and the pending wrap only.
struct Case {
  std::string name;
  int row;
  int column;
  std::string text;
  int end_row;
  int end_column;
  bool pending_wrap;
  std::vector<CellCheck> cells;
};

void CheckCase(const Screen& screen, const Case& c) {
  EXPECT_EQ(screen.CursorRow(), c.end_row);
  EXPECT_EQ(screen.CursorColumn(), c.end_column);
  EXPECT_EQ(screen.PendingWrap(), c.pending_wrap);
  for (const auto& cell : c.cells) {
    SCOPED_TRACE("cell (" + std::to_string(cell.row) + ", " + std::to_string(cell.column) + ")");
    // The cast compares bytes, so a char that is signed cannot upset the result.
    EXPECT_EQ(screen.At(cell.row, cell.column).ch, static_cast<std::uint8_t>(cell.ch));
    EXPECT_EQ(screen.At(cell.row, cell.column).attr, cell.attr);
  }
}

TEST(ScreenMessageRoadTest, WritesAtTheCursorKeepingEachCellsAttribute) {
  // Some cells listed were not written: {3, 7, 'C', 3} shows that the text stopped before column
  // 7.
  const Case kCases[] = {
      {"text keeps the cells' attributes",
       3,
       5,
       "xy",
       3,
       7,
       false,
       {{3, 5, 'x', 3}, {3, 6, 'y', 3}, {3, 7, 'C', 3}}},
      {"CR goes to column 1 of the row",
       3,
       5,
       "x\ry",
       3,
       2,
       false,
       {{3, 1, 'y', 3}, {3, 5, 'x', 3}}},
      {"LF goes down one row in the same column",
       3,
       5,
       "x\ny",
       4,
       7,
       false,
       {{4, 6, 'y', 4}, {4, 5, 'D', 4}}},
      {"CR LF starts the next row", 3, 5, "x\r\ny", 4, 2, false, {{4, 1, 'y', 4}}},
      {"text runs on after column 80 at column 1 of the next row",
       3,
       79,
       "abc",
       4,
       2,
       false,
       {{3, 79, 'a', 3}, {3, 80, 'b', 3}, {4, 1, 'c', 4}}},
      {"no line width of its own: no pending wrap", 3, 80, "a", 4, 1, false, {{3, 80, 'a', 3}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen = LetteredScreen();
    screen.SetCursor(c.row, c.column);
    for (char ch : c.text) screen.MessageChar(static_cast<std::uint8_t>(ch), kWriterAttr);
    CheckCase(screen, c);
    // No case reaches the end of row 25, so no scroll may be counted.
    EXPECT_EQ(screen.ScrollCount(), 0);
  }
}

TEST(ScreenMessageRoadTest, LineEndOnTheBottomRowScrollsAllRows) {
  struct ScrollCase {
    std::string name;
    int column;
    std::string text;
    int end_column;
  };
  // LF alone keeps column 10. With CR LF the CR sets column 1 first and only the LF scrolls, so
  // the count is 1 in each case.
  const ScrollCase kCases[] = {
      {"LF on row 25", 10, "\n", 10},
      {"CR LF on row 25", 10, "\r\n", 1},
      {"a character in column 80 of row 25", 80, "z", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen = LetteredScreen();
    screen.SetCursor(kRows, c.column);
    for (char ch : c.text) screen.MessageChar(static_cast<std::uint8_t>(ch), kWriterAttr);
    EXPECT_EQ(screen.ScrollCount(), 1);
    EXPECT_EQ(screen.CursorRow(), kRows);
    EXPECT_EQ(screen.CursorColumn(), c.end_column);
    for (int r = 1; r < kRows; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      std::string expected = Lettered(r + 1);
      // The 'z' is stored in column 80 of row 25 before the scroll, which then carries it up to
      // row 24.
      if (c.text == "z" && r == kRows - 1) expected.back() = 'z';
      EXPECT_EQ(screen.RowText(r), expected);
      // The attribute moves with its row: row 24 now has 25, even though the characters were sent
      // with kWriterAttr.
      EXPECT_EQ(screen.At(r, 1).attr, r + 1);
    }
    EXPECT_EQ(screen.RowText(kRows), std::string(kColumns, ' '));
    // Only the row that the scroll brings in takes the attribute passed to MessageChar.
    EXPECT_EQ(screen.At(kRows, 1).attr, kWriterAttr);
  }
}

TEST(ScreenWriterTest, WritesCharactersInTheCurrentColours) {
  // TAB stops are the columns 1, 9, 17 and so on: from column 5 four blanks fill columns 5 to 8,
  // and from 74 seven fill up to column 80, where the wrap stays pending. In the strings, the
  // character after a \x escape must not be a hexadecimal digit, or it would become part of the
  // escape; 'y' is none.
  const Case kCases[] = {
      {"printable text",
       3,
       5,
       "xy",
       3,
       7,
       false,
       {{3, 5, 'x', kWriterAttr}, {3, 6, 'y', kWriterAttr}, {3, 7, 'C', 3}}},
      {"column 80 sets the pending wrap, cursor stays",
       3,
       79,
       "ab",
       3,
       80,
       true,
       {{3, 79, 'a', kWriterAttr}, {3, 80, 'b', kWriterAttr}, {4, 1, 'D', 4}}},
      {"the pending wrap moves the next character to the next row",
       3,
       80,
       "ab",
       4,
       2,
       false,
       {{3, 80, 'a', kWriterAttr}, {4, 1, 'b', kWriterAttr}}},
      {"BEL stores nothing and moves nothing", 3, 5, "\a", 3, 5, false, {{3, 5, 'C', 3}}},
      {"TAB from column 1 to column 9",
       3,
       1,
       "\t",
       3,
       9,
       false,
       {{3, 1, ' ', kWriterAttr}, {3, 8, ' ', kWriterAttr}, {3, 9, 'C', 3}}},
      {"TAB from column 5 to column 9",
       3,
       5,
       "\t",
       3,
       9,
       false,
       {{3, 4, 'C', 3}, {3, 5, ' ', kWriterAttr}, {3, 8, ' ', kWriterAttr}, {3, 9, 'C', 3}}},
      {"TAB from column 9 to column 17", 3, 9, "\t", 3, 17, false, {{3, 16, ' ', kWriterAttr}}},
      {"TAB from column 74 fills to column 80",
       3,
       74,
       "\t",
       3,
       80,
       true,
       {{3, 80, ' ', kWriterAttr}, {4, 1, 'D', 4}}},
      {"LF is a line end", 3, 5, "x\ny", 4, 2, false, {{4, 1, 'y', kWriterAttr}}},
      {"CR is a line end", 3, 5, "x\ry", 4, 2, false, {{4, 1, 'y', kWriterAttr}}},
      {"VT goes home", 3, 5, "\vy", 1, 2, false, {{1, 1, 'y', kWriterAttr}}},
      {"28 moves right", 3, 5, "\x1cy", 3, 7, false, {{3, 5, 'C', 3}, {3, 6, 'y', kWriterAttr}}},
      {"29 moves left", 3, 5, "\x1dy", 3, 5, false, {{3, 4, 'y', kWriterAttr}}},
      {"30 moves up", 3, 5, "\x1ey", 2, 6, false, {{2, 5, 'y', kWriterAttr}}},
      {"31 moves down", 3, 5, "\x1fy", 4, 6, false, {{4, 5, 'y', kWriterAttr}}},
      {"29 at column 1 stays on the screen", 3, 1, "\x1d", 3, 1, false, {}},
      {"30 on row 1 stays on the screen", 1, 5, "\x1e", 1, 5, false, {}},
      {"31 on row 25 stays on the screen", 25, 5, "\x1f", 25, 5, false, {}},
      {"28 at column 80 stays on the screen", 3, 80, "\x1c", 3, 80, false, {}},
      {"unlisted control codes are stored as characters",
       3,
       5,
       "\x01\b\x1b\x14",
       3,
       9,
       false,
       {{3, 5, 1, kWriterAttr},
        {3, 6, 8, kWriterAttr},
        {3, 7, 27, kWriterAttr},
        {3, 8, 20, kWriterAttr}}},
      {"a cursor move ends the pending wrap",
       3,
       80,
       "a\x1dy",
       3,
       80,
       false,
       {{3, 79, 'y', kWriterAttr}, {4, 1, 'D', 4}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen = LetteredScreen();
    screen.SetCursor(c.row, c.column);
    for (char ch : c.text) {
      const WriterEffect effect = screen.WriterChar(static_cast<std::uint8_t>(ch), kWriterAttr);
      // BEL is the one character here that asks for something outside the model.
      EXPECT_EQ(effect, ch == '\a' ? WriterEffect::kBell : WriterEffect::kNone);
    }
    CheckCase(screen, c);
    // The cases on row 25 only move the cursor, so they must not scroll.
    EXPECT_EQ(screen.ScrollCount(), 0);
  }
}

TEST(ScreenWriterTest, FormFeedClearsTheWholeScreen) {
  Screen screen = LetteredScreen();
  screen.SetCursor(10, 10);
  screen.WriterChar(12, kWriterAttr);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // Row 25 is cleared too, although the writer's line ends leave it alone.
  for (int r = 1; r <= kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(screen.RowText(r), std::string(kColumns, ' '));
    EXPECT_EQ(screen.At(r, 80).attr, kWriterAttr);
  }
}

TEST(ScreenWriterTest, SetCursorEndsThePendingWrap) {
  Screen screen = LetteredScreen();
  screen.SetCursor(3, 80);
  screen.WriterChar('a', kWriterAttr);
  // The same position again: the cursor does not move, but the pending wrap must go.
  screen.SetCursor(3, 80);
  EXPECT_FALSE(screen.PendingWrap());
  screen.WriterChar('b', kWriterAttr);
  EXPECT_EQ(screen.At(3, 80).ch, 'b');
  // 'b' replaced 'a' in column 80 instead of starting row 4.
  EXPECT_EQ(screen.RowText(4), Lettered(4));
}

TEST(ScreenWriterTest, LineEndScrollsOnlyRowsOneToTwentyFour) {
  struct ScrollCase {
    std::string name;
    int row;
    int column;
    std::string text;  // written with WriterChar; empty: one WriterLineEnd
    int scrolls;
  };
  // In the "xy" cases 'x' fills column 80 and leaves the wrap pending; the scroll comes only with
  // 'y', which then lands in column 1 of row 24.
  const ScrollCase kCases[] = {
      {"line end on row 10 goes down, no scroll", 10, 40, "", 0},
      {"line end on row 24", 24, 40, "", 1},
      {"line end on row 25 goes to row 24 and scrolls", 25, 40, "", 1},
      {"CR on row 24", 24, 40, "\r", 1},
      {"LF on row 25", 25, 40, "\n", 1},
      {"pending wrap on row 24", 24, 80, "xy", 1},
      {"pending wrap on row 25", 25, 80, "xy", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen = LetteredScreen();
    screen.SetCursor(c.row, c.column);
    if (c.text.empty()) {
      screen.WriterLineEnd(kWriterAttr);
    } else {
      for (char ch : c.text) screen.WriterChar(static_cast<std::uint8_t>(ch), kWriterAttr);
    }
    EXPECT_EQ(screen.ScrollCount(), c.scrolls);
    const bool wrapped = c.text == "xy";
    if (c.scrolls == 0) {
      // Without a scroll the cursor just goes down, here from row 10 to 11, and each row keeps its
      // text.
      EXPECT_EQ(screen.CursorRow(), c.row + 1);
      EXPECT_EQ(screen.CursorColumn(), 1);
      for (int r = 1; r <= kRows; ++r) EXPECT_EQ(screen.RowText(r), Lettered(r));
      continue;
    }
    // Starting on row 24 or 25, the cursor ends on row 24.
    EXPECT_EQ(screen.CursorRow(), kScrollBottom);
    EXPECT_EQ(screen.CursorColumn(), wrapped ? 2 : 1);
    for (int r = 1; r < kScrollBottom; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      std::string expected = Lettered(r + 1);
      // An 'x' written on row 24 moves up to row 23 with the scroll that 'y' sets off.
      if (wrapped && c.row == kScrollBottom && r == kScrollBottom - 1) expected.back() = 'x';
      EXPECT_EQ(screen.RowText(r), expected);
    }
    std::string new_row(kColumns, ' ');
    if (wrapped) new_row[0] = 'y';
    EXPECT_EQ(screen.RowText(kScrollBottom), new_row);
    // 'y' touches column 1 only, so column 80 shows the attribute that the scroll itself gave the
    // new row.
    EXPECT_EQ(screen.At(kScrollBottom, 80).attr, kWriterAttr);
    std::string bottom = Lettered(kRows);
    // An 'x' written on row 25 stays there, since that row does not move.
    if (wrapped && c.row == kRows) bottom.back() = 'x';
    EXPECT_EQ(screen.RowText(kRows), bottom);
    EXPECT_EQ(screen.At(kRows, 1).attr, kRows);
  }
}

TEST(ScreenTest, ClearBlanksEveryRowInTheAttributeAndHomesTheCursor) {
  Screen screen = LetteredScreen();
  screen.SetCursor(25, 80);
  // Leaves a pending wrap in the last cell, so that Clear has one to end.
  screen.WriterChar('x', kWriterAttr);
  // 0x70 differs from the row attributes and from kWriterAttr, so no old cell can pass the check
  // below.
  screen.Clear(0x70);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_FALSE(screen.PendingWrap());
  for (int r = 1; r <= kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(screen.RowText(r), std::string(kColumns, ' '));
    EXPECT_EQ(screen.At(r, 1).attr, 0x70);
  }
}

}  // namespace
}  // namespace vellicor

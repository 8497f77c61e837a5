/*
 * Checks the presenter by feeding its bytes to a terminal emulator and comparing the emulator's
 * cells, colours and cursor with the screen model. A drawing holds just the difference from the
 * one before, so a test that compares screens feeds Start first and then each later string in
 * order; one dropped string would leave emulator and presenter apart. ExpectShows makes the
 * comparison, with ModelRowText giving the expected glyphs and ColourIndex the shown colours.
 * Other checks look at the bytes themselves, since a wasteful drawing can still show the right
 * picture.
 */
#include "console/presenter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "console/codepage437.h"
#include "testing/virtual_terminal.h"

namespace vellicor {
namespace {

using testing::VirtualTerminal;

// The colour numbers the terminal should show for the PC's: black, blue, green, cyan, red,
// magenta, brown, light grey, then their bright forms.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Builds the expected text from the model alone, so that a wrong glyph from the presenter can't
// hide in the comparison.
std::string ModelRowText(const Screen& screen, int row, bool utf8) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) {
    const std::uint8_t ch = screen.At(row, c).ch;
    if (utf8) {
      AppendUtf8(Cp437ToUnicode(ch), text);
    } else {
      // Without UTF-8 a zero byte counts as a blank and the printable range is 32 to 126, so 127
      // gives "?" as 0xB0 does.
      text += ch == 0 ? ' ' : (ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?');
    }
  }
  return text;
}

// -1: the terminal's default colour.
int ColourIndex(const VTermColor& colour, bool bold, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  // A direct RGB colour gives -2, which no expected value equals, so the comparison fails instead
  // of reading an index that isn't there.
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
  const int index = colour.indexed.idx;
  // Bold with a dark colour counts as the bright one: index 3 with bold gives 11, as a bright
  // colour sent directly would. Callers pass false for the background, which bold doesn't
  // brighten.
  return bold && index < 8 ? index + 8 : index;
}

// The first mismatch ends this function but not the calling test, because ASSERT returns from the
// function it stands in. A wrong screen therefore gives one report for each call, not one for each
// of its cells.
void ExpectShows(const VirtualTerminal& vt, const Screen& screen, bool utf8 = true) {
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_EQ(vt.RowText(row), ModelRowText(screen, row, utf8));
    for (int c = 1; c <= kColumns; ++c) {
      const std::uint8_t attr = screen.At(row, c).attr;
      const VTermScreenCell cell = vt.CellAt(row, c);
      // The blink bit is masked off first, so 0x87 is compared as 0x07 and blinking text in the
      // console's own colours is still expected in the terminal's defaults.
      const bool own = (attr & 0x7F) == kConsoleAttribute;
      // The low four bits are the foreground, the next three the background and the top bit blink.
      // 0x4F is PC colour 15 on 4, expected as terminal colours 15 on 1; 0x8A is 10 on 0,
      // blinking.
      const int fg = own ? -1 : kTerminalColour[attr & 0x0F];
      const int bg = own ? -1 : kTerminalColour[(attr >> 4) & 0x07];
      SCOPED_TRACE("column " + std::to_string(c) + " attribute " + std::to_string(attr));
      ASSERT_EQ(ColourIndex(cell.fg, cell.attrs.bold, true), fg);
      ASSERT_EQ(ColourIndex(cell.bg, false, false), bg);
      ASSERT_EQ(cell.attrs.blink != 0, (attr & 0x80) != 0);
    }
  }
}

// Writes through the model's writer, so the model's cursor moves along with the text; tests that
// need it elsewhere set it afterwards.
void WriteAt(Screen& screen, int row, int column, const std::string& text, std::uint8_t attr) {
  screen.SetCursor(row, column);
  for (char c : text) screen.WriterChar(static_cast<std::uint8_t>(c), attr);
}

// Goes on from the model's cursor, wherever the last write left it, and the line end may scroll
// the model.
void MessageLine(Screen& screen, const std::string& text) {
  for (char c : text + "\r\n") screen.MessageChar(static_cast<std::uint8_t>(c), 7);
}

// Draws each step of a scripted session and checks the emulator against the model.
TEST(PresenterTest, EmulatorShowsTheModelThroughAScriptedSession) {
  // The change is a plain function pointer, so its lambda can capture nothing and steps share
  // state through the screen alone.
  struct Step {
    const char* what;
    void (*change)(Screen&);
    CursorShape cursor;
  };
  // The steps build on each other: each starts from the screen, the colours and the cursor that
  // the one before left, so their order is part of the test.
  const Step steps[] = {
      {"title line", [](Screen& s) { WriteAt(s, 1, 20, " Vellicor     By Ardenvale", 7); },
       CursorShape::kHidden},
      {"messages down to the bottom and beyond: all 25 rows scroll",
       [](Screen& s) {
         // From row 3, the 23rd line end is the first to go past row 25, so the last eight of the
         // 30 each scroll the screen within a single drawing.
         s.SetCursor(3, 1);
         for (int i = 0; i < 30; ++i) MessageLine(s, " message line " + std::to_string(i));
       },
       CursorShape::kHidden},
      {"row 25 text, then the writer's line end scrolls rows 1-24 only",
       [](Screen& s) {
         WriteAt(s, 25, 1, " bottom row stays", 7);
         for (int i = 0; i < 3; ++i) {
           WriteAt(s, 24, 1, " typed " + std::to_string(i), 7);
           s.WriterLineEnd(7);
         }
       },
       CursorShape::kUnderline},
      {"colours",
       [](Screen& s) {
         s.Clear(0x1E);
         WriteAt(s, 2, 1, "bright white on red", 0x4F);
         WriteAt(s, 3, 5, "blinking bright green", 0x8A);
         // Five characters from column 79 run past the right edge at column 80, where the
         // terminal's cursor position stops being known.
         WriteAt(s, 4, 79, "wraps", 0x70);
         WriteAt(s, 25, 70, "0123456789", 0x07);
         WriteAt(s, 25, 1, "grey blinks", 0x87);
       },
       CursorShape::kBlock},
      {"every byte, control codes included",
       [](Screen& s) {
         // Set stores the byte without the writer acting on it, so control codes become cells too.
         // With 64 to a row, byte 200 lands in row 13, column 9.
         for (int b = 0; b < 256; ++b)
           s.Set(10 + b / 64, 1 + b % 64, Cell{static_cast<std::uint8_t>(b), 7});
         s.SetCursor(15, 1);
       },
       CursorShape::kHidden},
      {"every attribute",
       [](Screen& s) {
         // Attribute 0x4F, which is 79, lands in row 17, column 16; neighbours differ in colour,
         // so nearly every cell needs a colour change.
         for (int a = 0; a < 256; ++a)
           s.Set(16 + a / 64, 1 + a % 64, Cell{'#', static_cast<std::uint8_t>(a)});
       },
       CursorShape::kHidden},
      {"cleared in the console's colours", [](Screen& s) { s.Clear(7); }, CursorShape::kUnderline},
  };
  Presenter presenter({});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  vt.Feed(presenter.Start());
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(screen);
    vt.Feed(presenter.Draw(screen, step.cursor));
    ExpectShows(vt, screen);
    EXPECT_EQ(vt.cursor_visible(), step.cursor != CursorShape::kHidden);
    // A hidden cursor's place isn't checked: the presenter may leave it where the last write
    // ended.
    if (step.cursor != CursorShape::kHidden) {
      EXPECT_EQ(vt.CursorRow(), screen.CursorRow());
      EXPECT_EQ(vt.CursorColumn(), screen.CursorColumn());
      EXPECT_EQ(vt.cursor_shape(), step.cursor == CursorShape::kUnderline
                                       ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                       : VTERM_PROP_CURSORSHAPE_BLOCK);
    }
  }
}

TEST(PresenterTest, DrawsOnlyWhatChanged) {
  Presenter presenter({});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  vt.Feed(presenter.Start());
  // Each row gets its own letter, so a scroll by the wrong number of rows can't look right. 79
  // characters stop short of the last column, which keeps the bottom row from wrapping.
  for (int row = 1; row <= kRows; ++row)
    WriteAt(screen, row, 1, std::string(79, 'a' + row % 26), 7);
  // The cursor is already where the first typed character goes, so that case needs no move.
  screen.SetCursor(24, 41);
  vt.Feed(presenter.Draw(screen, CursorShape::kUnderline));

  struct Case {
    const char* what;
    void (*change)(Screen&);
    CursorShape cursor;
    std::size_t most_bytes;
  };
  // The cases run in order on one screen, and each limit covers just the bytes for its own change.
  // The limits leave some slack; the gap test compares exact bytes.
  const Case cases[] = {
      {"nothing changed", [](Screen&) {}, CursorShape::kUnderline, 0},
      {"one typed character at the cursor", [](Screen& s) { WriteAt(s, 24, 41, "x", 7); },
       CursorShape::kUnderline, 16},
      {"one cell elsewhere",
       [](Screen& s) {
         // The shown cursor has to return to row 24, column 42: six bytes for the move to 3;7, one
         // for the glyph and eight for the move back make 15.
         s.Set(3, 7, Cell{'Q', 7});
       },
       CursorShape::kUnderline, 16},
      {"one cell in other colours",
       [](Screen& s) {
         s.Set(5, 9, Cell{'R', 0x1F});
       },
       CursorShape::kUnderline, 32},
      {"insert mode: only the shape", [](Screen&) {}, CursorShape::kBlock, 16},
      {"one row of the writer's scroll instead of 24 rows",
       [](Screen& s) {
         // Writing 24 rows of 79 characters again would take far more than 40 bytes, so the limit
         // holds only if the terminal itself scrolls.
         s.SetCursor(24, 1);
         s.WriterLineEnd(7);
       },
       CursorShape::kUnderline, 40},
      {"the whole screen's scroll",
       [](Screen& s) {
         s.SetCursor(25, 1);
         s.MessageChar('\n', 7);
       },
       CursorShape::kUnderline, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(screen);
    const std::string bytes = presenter.Draw(screen, c.cursor);
    EXPECT_LE(bytes.size(), c.most_bytes) << bytes;
    vt.Feed(bytes);
    ExpectShows(vt, screen);
    EXPECT_EQ(vt.CursorRow(), screen.CursorRow());
    EXPECT_EQ(vt.CursorColumn(), screen.CursorColumn());
  }
}

TEST(PresenterTest, TypedWordsCostOneByteACharacterBlanksIncluded) {
  Presenter presenter({});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  vt.Feed(presenter.Start());
  // This drawing puts the cursor at the start of the line, and its bytes aren't counted.
  screen.SetCursor(24, 2);
  vt.Feed(presenter.Draw(screen, CursorShape::kUnderline));
  const std::string line = "Which city is the capital of Australia,  and why not Sydney?";
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    SCOPED_TRACE("character " + std::to_string(i + 1));
    // A blank typed over a blank cell changes nothing but the cursor. It must still cost one byte,
    // so it has to be written as a blank: any escape sequence would be longer.
    WriteAt(screen, 24, 2 + static_cast<int>(i), line.substr(i, 1), 7);
    const std::string sent = presenter.Draw(screen, CursorShape::kUnderline);
    bytes += sent.size();
    vt.Feed(sent);
    ExpectShows(vt, screen);
    ASSERT_EQ(vt.CursorColumn(), screen.CursorColumn());
  }
  // The line has 60 characters and ends in column 61, clear of the last column, so no character
  // needs a move.
  EXPECT_EQ(bytes, line.size());
}

TEST(PresenterTest, AGapIsCrossedByTheCheaperOfWritingItAndMovingOver) {
  struct Case {
    const char* what;
    int first, second;  // the two changed columns of row 2
    std::uint8_t gap_attr;
    std::string bytes;
  };
  // A move right by fewer than ten columns takes four bytes, such as ESC[4C. Three cells written
  // again are cheaper, four are no gain, and a gap in other colours would also need colour changes
  // on both sides.
  const Case cases[] = {
      {"one cell: written again", 3, 5, 7, "\x1b[2;3HXdY"},
      {"three cells: written again", 3, 7, 7, "\x1b[2;3HXdefY"},
      {"four cells: as long as the move, so the move", 3, 8, 7, "\x1b[2;3HX\x1b[4CY"},
      {"a long gap: the move", 3, 20, 7, "\x1b[2;3HX\x1b[16CY"},
      {"a gap in other colours: the move", 3, 5, 0x1F, "\x1b[2;3HX\x1b[1CY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Presenter presenter({});
    VirtualTerminal vt(kRows, kColumns);
    Screen screen;
    vt.Feed(presenter.Start());
    WriteAt(screen, 2, 1, "abcdefghijklmnopqrstuvwxyz", 7);
    // Recolours just the cells between the two columns and keeps their letters: columns 3 and 8
    // leave four, 4 to 7.
    for (int col = c.first + 1; col < c.second; ++col) {
      screen.Set(2, col, Cell{screen.At(2, col).ch, c.gap_attr});
    }
    WriteAt(screen, 3, 1, "end", 7);  // the colours in force are the console's own again
    // Brings the terminal up to date with its cursor away from row 2, so the bytes compared below
    // start with a full move and hold no colour change.
    vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
    screen.Set(2, c.first, Cell{'X', 7});
    screen.Set(2, c.second, Cell{'Y', 7});
    const std::string sent = presenter.Draw(screen, CursorShape::kHidden);
    EXPECT_EQ(sent, c.bytes);
    vt.Feed(sent);
    ExpectShows(vt, screen);
  }
}

TEST(PresenterTest, ColoursAreSentOnlyWhenTheyChange) {
  Presenter presenter({});
  Screen screen;
  // Start's bytes are left out, as its colour reset would add to the count.
  presenter.Start();
  WriteAt(screen, 2, 1, std::string(80, 'r'), 0x4F);
  WriteAt(screen, 3, 1, std::string(80, 'b'), 0x1E);
  const std::string bytes = presenter.Draw(screen, CursorShape::kHidden);
  std::size_t changes = 0;
  // Counts sequences that begin with a reset, ESC[0, the form the presenter's colour changes take.
  // Two full rows of one colour each must give two, not 160.
  for (std::size_t at = bytes.find("\x1b[0"); at != std::string::npos;
       at = bytes.find("\x1b[0", at + 1))
    ++changes;
  EXPECT_EQ(changes, 2u) << bytes;
}

TEST(PresenterTest, WithoutUtf8EveryByteOutsideAsciiIsAQuestionMark) {
  Presenter presenter({.utf8 = false});
  VirtualTerminal vt(kRows, kColumns, false);
  Screen screen;
  // At 80 to a row, the 256 bytes fill rows 1 to 3 and the first 16 columns of row 4.
  for (int b = 0; b < 256; ++b)
    screen.Set(1 + b / 80, 1 + b % 80, Cell{static_cast<std::uint8_t>(b), 7});
  std::string bytes = presenter.Start();
  bytes += presenter.Draw(screen, CursorShape::kHidden);
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
  // pass.
  for (unsigned char c : bytes) EXPECT_LT(c, 0x80);
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
}

TEST(PresenterTest, LinuxConsoleGetsItsOwnShapesAndBoldForBright) {
  Presenter presenter({.linux_console = true});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  WriteAt(screen, 1, 1, "bright", 0x1E);
  WriteAt(screen, 2, 1, "dark", 0x12);
  screen.SetCursor(5, 5);
  std::string bytes = presenter.Start();
  bytes += presenter.Draw(screen, CursorShape::kUnderline);
  bytes += presenter.Draw(screen, CursorShape::kBlock);
  // Kept apart from the other bytes and not fed, because the reset to shape 0 must come from
  // Finish itself.
  const std::string finish = presenter.Finish(screen);
  EXPECT_NE(bytes.find("\x1b[?2c"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[?4c"), std::string::npos);
  EXPECT_NE(finish.find("\x1b[?0c"), std::string::npos);
  // " q" ends the usual cursor-shape sequence, which this console must not get. Neither text on
  // the screen contains it.
  EXPECT_EQ((bytes + finish).find(" q"), std::string::npos);
  vt.Feed(bytes);
  ExpectShows(vt, screen);
}

TEST(PresenterTest, SmallWindowGetsANoticeAndTheScreenComesBackWhenItFits) {
  Presenter presenter({});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  WriteAt(screen, 1, 20, " Vellicor     By Ardenvale", 7);
  WriteAt(screen, 25, 1, "last row", 0x1F);
  vt.Feed(presenter.Start());
  vt.Feed(presenter.Draw(screen, CursorShape::kHidden));

  // Presenter and emulator must change size together, or the notice would be wrapped for a window
  // the emulator doesn't have.
  presenter.Resize(20, 60);
  vt.Resize(20, 60);
  EXPECT_FALSE(presenter.Fits());
  vt.Feed(presenter.Draw(screen, CursorShape::kUnderline));
  // The whole notice is 61 characters, one more than the window's width, so its last word wraps;
  // the comparison stops before that.
  EXPECT_EQ(vt.RowText(1, 60).substr(0, 44), "Vellicor needs a window of at least 80x25; t");
  EXPECT_FALSE(vt.cursor_visible());
  EXPECT_EQ(presenter.Draw(screen, CursorShape::kUnderline), "") << "the notice is sent once";

  presenter.Resize(25, 80);
  vt.Resize(25, 80);
  // The model hasn't changed since the first drawing, so the rows come back only because a new
  // size makes the presenter forget what it had shown.
  vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
  ExpectShows(vt, screen);
}

TEST(PresenterTest, TheSmallWindowNoticeIsWrappedAtBlanksToTheWindow) {
  struct Case {
    int rows;
    int columns;
    std::vector<std::string> shown;
  };
  // At 40 columns the first line ends after 35 characters, since "80x25;" would bring it to 42.
  const Case kCases[] = {
      {10, 40, {"Vellicor needs a window of at least", "80x25; this one is 40x10."}},
      {5, 20, {"Vellicor needs a", "window of at least", "80x25; this one is", "20x5."}},
      {24, 79, {"Vellicor needs a window of at least 80x25; this one is 79x24."}},
      // Too narrow for a word: the word is cut, and rows the window lacks are left out.
      {3, 5, {"Velli", "cor", "needs"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Presenter presenter({});
    presenter.Resize(c.rows, c.columns);
    VirtualTerminal vt(c.rows, c.columns);
    vt.Feed(presenter.Start());
    vt.Feed(presenter.Draw(Screen{}, CursorShape::kHidden));
    for (int row = 1; row <= c.rows; ++row) {
      const std::string want = row <= static_cast<int>(c.shown.size()) ? c.shown[row - 1] : "";
      std::string got = vt.RowText(row, c.columns);
      // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
      // erased.
      got.erase(got.find_last_not_of(' ') + 1);
      EXPECT_EQ(got, want) << "row " << row;
    }
  }
}

TEST(PresenterTest, ALargerWindowKeepsWhatLiesOutsideTheScreen) {
  Presenter presenter({});
  presenter.Resize(30, 100);
  VirtualTerminal vt(30, 100);
  Screen screen;
  vt.Feed(presenter.Start());
  // ESC 7 and ESC 8 save and restore the cursor, so the presenter's idea of its position stays
  // true. The literals are split because a digit right after \x1b would be read as part of the hex
  // escape.
  vt.Feed(
      "\x1b"
      "7\x1b[28;90Hzz\x1b[3;95Hyy\x1b"
      "8");  // written beside the screen
  // Drawing at every seventh line lets several scrolls pile up between drawings, which then have
  // to be sent together.
  for (int i = 0; i < 40; ++i) {
    MessageLine(screen, "line " + std::to_string(i));
    if (i % 7 == 0) vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
  }
  screen.SetCursor(24, 1);
  screen.WriterLineEnd(7);
  vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
  ExpectShows(vt, screen);
  // Scrolling whole window rows would carry the "yy" beside row 3 along, and scrolling too many
  // rows would disturb row 28 or fill row 26.
  EXPECT_EQ(vt.GlyphAt(28, 90), U'z');
  EXPECT_EQ(vt.GlyphAt(3, 95), U'y');
  EXPECT_EQ(vt.GlyphAt(26, 1), U' ');
}

TEST(PresenterTest, FinishLeavesTheCursorAtTheModelsCursorInTheTerminalsOwnState) {
  Presenter presenter({});
  VirtualTerminal vt(kRows, kColumns);
  Screen screen;
  WriteAt(screen, 10, 1, "coloured", 0x4E);
  screen.SetCursor(11, 1);
  vt.Feed(presenter.Start());
  vt.Feed(presenter.Draw(screen, CursorShape::kUnderline));
  // Hides the cursor after an underline shape was set, so Finish has both its visibility and its
  // shape to restore.
  vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
  const std::string finish = presenter.Finish(screen);
  vt.Feed(finish);
  EXPECT_TRUE(vt.cursor_visible());
  EXPECT_EQ(vt.CursorRow(), 11);
  EXPECT_EQ(vt.CursorColumn(), 1);
  EXPECT_EQ(vt.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_NE(finish.find("\x1b[0 q"), std::string::npos);
  // What the shell writes next comes in the terminal's own colours.
  vt.Feed("$ ");
  const VTermScreenCell prompt = vt.CellAt(11, 1);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&prompt.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&prompt.bg));
  // Everything but the prompt must still match the model, the coloured row 10 included.
  ExpectShows(vt, [&] {
    Screen expected = screen;
    expected.Set(11, 1, Cell{'$', 7});
    return expected;
  }());
}

// As the run ends, a window too small for the screen is left with the screen's lines as
// text, broken by the window's width, so that the last message can be read; the cursor
// stands below them, where the shell goes on.
TEST(PresenterTest, AtTheRunsEndASmallWindowGetsTheLinesInsteadOfTheNotice) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> rows;  // written into the model at column 1
    int cursor_row;
    std::vector<std::string> shown;  // the 60x20 window's first rows
    int shown_cursor_row;
  };
  const std::string kLong(70, 'x');
  // In the first case the 70 characters of row 4 take window rows 4 and 5, so model row 6, the
  // cursor's, becomes window row 7. In the second the cursor's own row holds text, so the cursor
  // goes one row below it.
  const Case kCases[] = {
      {"a message and a blank row below it",
       {{1, "title"}, {3, "one"}, {4, kLong}},
       6,
       {"title", "", "one", kLong.substr(0, 60), kLong.substr(60), "", ""},
       7},
      {"text on the cursor's row", {{2, "ab"}}, 2, {"", "ab", ""}, 3},
      {"a cleared screen", {}, 1, {"", ""}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Presenter presenter({});
    presenter.Resize(20, 60);
    VirtualTerminal vt(20, 60);
    Screen screen;
    for (const auto& [row, text] : c.rows) WriteAt(screen, row, 1, text, 0x1F);
    screen.SetCursor(c.cursor_row, 1);
    // The notice is on the window by the time FinishRun is called, so the expected rows also show
    // that it was removed.
    vt.Feed(presenter.Start());
    vt.Feed(presenter.Draw(screen, CursorShape::kHidden));
    vt.Feed(presenter.FinishRun(screen));
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      std::string got = vt.RowText(static_cast<int>(i) + 1, 60);
      got.erase(got.find_last_not_of(' ') + 1);
      EXPECT_EQ(got, c.shown[i]) << "row " << i + 1;
    }
    EXPECT_EQ(vt.CursorRow(), c.shown_cursor_row);
    EXPECT_EQ(vt.CursorColumn(), 1);
    EXPECT_TRUE(vt.cursor_visible());
  }

  // A window that fits keeps the screen as Finish leaves it.
  Screen screen;
  WriteAt(screen, 3, 1, "kept", 7);
  screen.SetCursor(5, 1);
  Presenter ending({});
  Presenter finishing({});
  // No size was given, which counts as large enough. Both presenters draw first, so they start
  // from the same state and their endings can be compared byte for byte.
  for (Presenter* presenter : {&ending, &finishing}) presenter->Draw(screen, CursorShape::kHidden);
  EXPECT_EQ(ending.FinishRun(screen), finishing.Finish(screen));
}

}  // namespace
}  // namespace vellicor

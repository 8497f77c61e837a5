/*
 * Tests line editing at two levels: one table of key sequences goes first through ApplyKey alone,
 * then through ReadLine on a fake terminal. ReadLine comes back only at Enter or a break, so a
 * test queues its whole key script before the call. The script's groups are separated by key
 * waits, and the terminal keeps the screen as it stood at each wait. That lets a test look at a
 * half-typed line after ReadLine has already returned, while the final rows and cursor are read
 * from the console itself.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "testing/fake_terminal.h"
#include "testing/key_script.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using ::vellicor::testing::KeyScript;
using namespace std::string_literals;

// The low four bits go to SetColours first and the high four second: 0x1E gives 14 and 1.
constexpr std::uint8_t kAttr = 0x1E;

// Row r shows the letter 'A' + r - 1 in every column, so blanks, moved and scrolled rows
// can be told apart.
std::string Lettered(int row) { return std::string(kColumns, static_cast<char>('A' + row - 1)); }

// Each test gets a new console whose 25 rows carry their own letters. Cases looped over inside one
// test share that console, so the screen, the bell count and the scroll count carry over from case
// to case.
class LineEditorTest : public ::testing::Test {
 protected:
  LineEditorTest() {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        screen().Set(r, c, Cell{static_cast<std::uint8_t>(Lettered(r)[0]), kConsoleAttribute});
      }
    }
    // Set after the fill, so text typed later is drawn in kAttr over cells stored with
    // kConsoleAttribute.
    console_.SetColours(kAttr & 15, kAttr >> 4);
  }

  // The keys must hold an Enter or a break key, or ReadLine goes on waiting for more.
  std::string Read(int row, int column, const KeyScript& keys) {
    terminal_.AddStrokes(keys.strokes());
    // The cursor has to be placed before the call: ReadLine takes the line's start row and column
    // from it once, on entry.
    console_.MoveCursor(row, column);
    return ReadLine(console_);
  }

  Screen& screen() { return console_.screen(); }
  std::string Row(int row) { return screen().RowText(row); }
  // The cursor as the user saw it at the last key wait.
  std::pair<int, int> LastWaitCursor() {
    const Screen& shown = terminal_.wait_screens().back();
    return {shown.CursorRow(), shown.CursorColumn()};
  }

  // The order of these members matters: files_ is built from dir_'s path, and console_ from
  // terminal_ and files_, so each must be declared after what it uses.
  vellicor::testing::TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
  vellicor::testing::FakeTerminal terminal_;
  Console console_{terminal_, files_};
};

// A name in braces stands for one key, as in {Home}; other characters, raw control codes included,
// are keys of their own. Cases that ring no bell leave out the last field.
struct EditCase {
  std::string name;
  std::string keys;  // typed in one go, Enter appended
  std::string line;
  int bells = 0;
};

// The table of editing keys: what each does to the line, and the bells it rings.
const EditCase kEditCases[] = {
    {"plain typing", "abc", "abc"},
    {"Enter alone", "", ""},
    {"blanks kept at both ends", "  ab  ", "  ab  "},
    {"Backspace deletes left", "ab{Backspace}c", "ac"},
    {"Backspace at the start of a line deletes at the position", "abc{Home}{Backspace}", "bc"},
    {"Backspace on an empty line", "{Backspace}", ""},
    {"Del deletes at the position", "abc{Left}{Left}{Del}", "ac"},
    {"Del at the end does nothing", "abc{Del}", "abc"},
    {"Left and overwrite", "abc{Left}x", "abx"},
    {"Ctrl+] is Left", "abc\x1dx", "abx"},
    {"Left at the start does nothing", "{Left}ab", "ab"},
    {"Right inside the line", "abc{Home}{Right}x", "axc"},
    {"Right at the end appends a blank", "ab{Right}c", "ab c"},
    {"Ctrl+\\ is Right", "ab\x1c\x1c", "ab  "},
    {"Home", "abc{Home}x", "xbc"},
    {"Ctrl+K is Home", "abc\x0bx", "xbc"},
    {"End", "abc{Home}{End}x", "abcx"},
    {"Ctrl+N is End", "abc\x0b\x0ex", "abcx"},
    {"Ctrl+Left to the start of the word", "one two{CtrlLeft}x", "one xwo"},
    {"Ctrl+Left passes non-word characters first", "one two, {CtrlLeft}x", "one xwo, "},
    {"Ctrl+Left from inside a word", "one two{Left}{CtrlLeft}x", "one xwo"},
    {"Ctrl+B is Ctrl+Left", "one two\x02\x02x", "xne two"},
    {"Ctrl+Left takes digits for a word", "abc 123{CtrlLeft}x", "abc x23"},
    {"Ctrl+Right to the next word", "one, two{Home}{CtrlRight}x", "one, xwo"},
    {"Ctrl+Right from a separator", "a--b{Home}{Right}{CtrlRight}x", "a--x"},
    {"Ctrl+Right to the end of the line", "one{Home}{CtrlRight}x", "onex"},
    {"Ctrl+F is Ctrl+Right", "a1_b2{Home}\x06x", "a1_x2"},
    {"Ctrl+Right takes digits for a word", "abc 123 d{Home}{CtrlRight}x", "abc x23 d"},
    {"Ctrl+End deletes to the end", "abcdef{Left}{Left}{Left}{CtrlEnd}x", "abcx"},
    {"Ctrl+E is Ctrl+End", "abcdef{Home}{Right}\x05", "a"},
    {"Esc clears", "abc{Esc}x", "x"},
    {"Ctrl+U clears", "abc\x15x", "x"},
    {"Ins inserts", "abcd{Home}{Ins}xy", "xyabcd"},
    {"Ins twice overwrites again", "abcd{Home}{Ins}{Ins}xy", "xycd"},
    {"Ctrl+R is Ins", "abcd{Home}\x12xy", "xyabcd"},
    {"Left ends insert mode", "abcd{Home}{Ins}x{Left}y", "yabcd"},
    {"Home ends insert mode", "abcd{Ins}{Home}x", "xbcd"},
    {"Esc ends insert mode", "ab{Ins}{Esc}cd{Home}x", "xd"},
    {"Ctrl+J ends insert mode and adds nothing", "abcd{Home}{Ins}x\ny", "xybcd"},
    {"Backspace keeps insert mode", "abcd{Home}{Ins}x{Backspace}y", "yabcd"},
    {"Del keeps insert mode", "abcd{Home}{Ins}{Del}y", "ybcd"},
    {"Tab from the start", "{Tab}x", "        x"},
    {"Tab to the next multiple of 8", "abc{Tab}x", "abc     x"},
    {"Tab on a multiple of 8", "abcdefgh{Tab}x", "abcdefgh        x"},
    {"Tab overwrites", "abcdefghij{Home}{Right}{Tab}", "a       ij"},
    {"Tab keeps insert mode", "ab{Home}{Ins}{Tab}x", "        xab"},
    {"function keys do nothing", "a{F1}{F5}{F10}{F11}{F12}b", "ab"},
    {"function keys keep insert mode", "ab{Home}{Ins}{F1}x", "xab"},
    {"Up, Down, Ctrl+Home, Ctrl+PgDn ring", "a{Up}{Down}{CtrlHome}{CtrlPgDn}b", "ab", 4},
    {"other extended keys ring", "a{PgUp}{PgDn}{CtrlPgUp}b", "ab", 3},
    {"Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_ ring",
     "a\a\f\x1e\x1f"
     "b",
     "ab", 4},
    {"a bell key keeps insert mode", "ab{Home}{Ins}{Up}x", "xab", 1},
    {"Ctrl+T rings and leaves the line",
     "a\x14"
     "b",
     "ab", 1},
    {"control characters are typed", "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19",
     "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19"},
    // Code 26 would end the file for the game wherever the line is saved.
    {"Ctrl+Z rings and leaves the line",
     "a\x1a\x1a"
     "b",
     "ab", 2},
    {"Ctrl+Z keeps insert mode", "ab{Home}{Ins}\x1ax", "xab", 1},
    {"characters above 127 are typed", "\x80\xe9\xff", "\x80\xe9\xff"},
};

// The editing rules alone: no screen, no keyboard.
TEST(LineEditingTest, EditingKeysChangeTheLineAsTheTableSays) {
  // A new LineEdit for each case starts empty, at position 0 and overwriting, as in a new
  // ReadLine.
  for (const auto& c : kEditCases) {
    SCOPED_TRACE(c.name);
    LineEdit edit;
    int bells = 0;
    bool ended = false;
    for (const std::string& key : ::vellicor::testing::KeysOf(c.keys + "{Enter}")) {
      // An Enter in the middle of a case would make ReadLine return early and leave the remaining
      // keys for the next case, so the table may not hold one.
      ASSERT_FALSE(ended) << "Enter ended the line before its last key";
      const KeyEffect effect = ApplyKey(edit, key);
      bells += effect.bell ? 1 : 0;
      ended = effect.enter;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(edit.line, c.line);
    EXPECT_EQ(bells, c.bells);
    EXPECT_FALSE(edit.insert) << "Enter ends insert mode";
  }
}

// The same table through ReadLine: the editor applies the rules and rings the terminal's bell.
TEST_F(LineEditorTest, EditingKeysChangeTheLineAsTheTableSays) {
  for (const auto& c : kEditCases) {
    SCOPED_TRACE(c.name);
    // The terminal counts bells over the whole test, so only the difference belongs to this case.
    const int bells_before = terminal_.bells();
    EXPECT_EQ(Read(5, 1, KeyScript().Line(c.keys)), c.line);
    EXPECT_EQ(terminal_.bells() - bells_before, c.bells);
    // The table's lines all fit in row 5, so Enter always ends on row 6 and nothing scrolls
    // between cases.
    EXPECT_EQ(screen().CursorRow(), 6);
    EXPECT_EQ(screen().CursorColumn(), 1);
  }
}

TEST_F(LineEditorTest, TheScreenShowsTheLineAndTheCursorTheEditingPosition) {
  struct ScreenCase {
    std::string name;
    std::string keys;   // typed in one go; the cursor is checked at the next key wait
    std::string shown;  // row 5 from column 1
    int cursor_column;
  };
  // An E in the expected text is a background cell the editor must not touch. In the Backspace
  // case "abcdef" becomes "bcdef": columns 1 to 5 are redrawn, column 6 is blanked because the old
  // line was one longer, and columns 7 and 8 keep their E.
  const ScreenCase kCases[] = {
      {"typing", "abc", "abcEE", 4},
      {"Left", "abc{Left}", "abcEE", 3},
      {"Backspace blanks the end", "abcdef{Home}{Right}{Backspace}", "bcdef EE", 1},
      {"Del in the middle", "abcdef{Left}{Left}{Left}{Del}", "abcef EE", 4},
      {"Esc blanks the whole line", "hello{Esc}", "     EE", 1},
      {"Ctrl+End blanks to the end", "hello{Home}{Right}{Right}{CtrlEnd}", "he   EE", 3},
      {"insert moves the rest right", "abcd{Home}{Right}{Ins}xy", "axybcdEE", 4},
      {"Right at the end shows the blank", "ab{Right}", "ab EE", 4},
      {"a typed control character is stored in its cell", "a\x01\x19",
       "a\x01\x19"
       "EE",
       4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case before left its text in row 5; refilling it makes stale text and blanks drawn too
    // far show up.
    for (int col = 1; col <= kColumns; ++col) screen().Set(5, col, Cell{'E', kConsoleAttribute});
    // Enter goes in a group of its own, so that there is a key wait after the edits and before the
    // line ends.
    Read(5, 1, KeyScript().Type(c.keys).Type("{Enter}"));
    // What counts here is the screen at the key wait before Enter.
    const Screen& shown = terminal_.wait_screens().back();
    EXPECT_EQ(shown.RowText(5).substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(shown.CursorRow(), 5);
    EXPECT_EQ(shown.CursorColumn(), c.cursor_column);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      // The typed text has no capital E, so every other character, blanks included, was drawn by
      // the editor and must have its attribute.
      if (c.shown[i] != 'E') {
        EXPECT_EQ(shown.At(5, static_cast<int>(i) + 1).attr, kAttr);
      }
    }
  }
}

TEST_F(LineEditorTest, EnterAtTheBottomScrollsRowsOneToTwentyFour) {
  // An empty line still ends with one line end. On row 24 that moves rows 2 to 24 up by one,
  // blanks row 24 and leaves row 25 alone.
  EXPECT_EQ(Read(24, 41, KeyScript().Line("")), "");
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(Row(r), Lettered(r + 1)) << "row " << r;
  EXPECT_EQ(Row(23), Lettered(24));
  EXPECT_EQ(Row(24), std::string(kColumns, ' '));
  EXPECT_EQ(Row(25), Lettered(25));
  EXPECT_EQ(screen().CursorRow(), 24);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

TEST_F(LineEditorTest, EnterOnRowTwentyFiveLeavesTheCursorOnRowTwentyFour) {
  EXPECT_EQ(Read(25, 1, KeyScript().Line("ab")), "ab");
  // Row 25 lies outside the scrolling area, so the typed text stays there while the rows above it
  // move.
  EXPECT_EQ(Row(25), "ab" + Lettered(25).substr(2));
  EXPECT_EQ(Row(23), Lettered(24));
  EXPECT_EQ(screen().CursorRow(), 24);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

TEST_F(LineEditorTest, ALongLineWrapsAndScrollsWithTheScreenWriter) {
  // From column 41, the 40 x's fill the row to column 80 and the y's need a second row.
  const std::string text = std::string(40, 'x') + "yyyyy";
  EXPECT_EQ(Read(24, 41, KeyScript().Type(text).Line("")), text);
  // The wrap into row 25 would leave the scrolling area: rows 1 to 24 scroll instead.
  const Screen& typed = terminal_.wait_screens().back();
  EXPECT_EQ(typed.ScrollCount(), 1);
  // The line's first row is now row 23: its left half still has row 24's letters, its right half
  // the x's.
  EXPECT_EQ(typed.RowText(23), Lettered(24).substr(0, 40) + std::string(40, 'x'));
  EXPECT_EQ(typed.RowText(24), "yyyyy" + std::string(75, ' '));
  EXPECT_EQ(typed.RowText(25), Lettered(25));
  EXPECT_EQ(typed.CursorRow(), 24);
  // The start offset 40 plus 45 characters is 85, which is 5 into the second row, so column 6.
  EXPECT_EQ(typed.CursorColumn(), 6);
}

TEST_F(LineEditorTest, EditingAWrappedLineFollowsItsRows) {
  // 40 characters fill row 24 to column 80; Home, Ins and one more push the last one onto
  // a new row, which scrolls the line up.
  const std::string text = std::string(39, 'x') + "z";
  // Three groups of keys make three waits: before any key, after the 40 characters, and after the
  // insertion.
  const std::string line = Read(24, 41, KeyScript().Type(text).Type("{Home}{Ins}a").Line("{End}b"));
  EXPECT_EQ(line, "a" + text + "b");
  const auto& waits = terminal_.wait_screens();
  // Stops the test here, since the checks below index the waits.
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[1].ScrollCount(), 0);
  EXPECT_EQ(waits[1].CursorRow(), 24);
  EXPECT_EQ(waits[1].CursorColumn(), 80);  // the end of a full row, as the pending wrap shows it
  EXPECT_EQ(waits[2].ScrollCount(), 1);
  // The insertion redrew the whole line: the a and 39 x's on its first row, then the z on the
  // newly opened row 24.
  EXPECT_EQ(waits[2].RowText(23).substr(40), std::string("a").append(39, 'x'));
  EXPECT_EQ(waits[2].RowText(24).substr(0, 2), "z ");
  // Position 1 is still on the first row, which the scroll moved to row 23; offset 40 + 1 gives
  // column 42. A row number not adjusted for the scroll would put the cursor on row 24.
  EXPECT_EQ(waits[2].CursorRow(), 23);
  EXPECT_EQ(waits[2].CursorColumn(), 42);
  // After End and b: Enter ends from the line's last row, which scrolls once more.
  EXPECT_EQ(screen().ScrollCount(), 2);
  // The b went in after the z without a new row; only the line end at Enter moved both rows up
  // again.
  EXPECT_EQ(Row(22).substr(40), std::string("a").append(39, 'x'));
  EXPECT_EQ(Row(23).substr(0, 3), "zb ");
  EXPECT_EQ(Row(25), Lettered(25));
  EXPECT_EQ(screen().CursorRow(), 24);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

TEST_F(LineEditorTest, EnterGoesToTheRowBelowTheEndOfTheText) {
  struct EndCase {
    std::string name;
    int row;
    int column;
    std::string keys;
    int end_row;
  };
  // A full row counts as ending at column 80, not at column 1 of the next, so the first case ends
  // on row 11, not 12. In the second the text reaches row 11, and Enter leaves from there although
  // the cursor is on row 10.
  const EndCase kCases[] = {
      {"text filling its row to column 80", 10, 41, std::string(40, 'x'), 11},
      {"Enter pressed at the start of a two-row line", 10, 41, std::string(45, 'x') + "{Home}", 12},
      {"two blanks, a word, two blanks", 5, 1, "  word  ", 6},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Read(c.row, c.column, KeyScript().Line(c.keys));
    EXPECT_EQ(screen().CursorRow(), c.end_row);
    EXPECT_EQ(screen().CursorColumn(), 1);
    EXPECT_EQ(screen().ScrollCount(), 0);
  }
}

TEST_F(LineEditorTest, TheLineHoldsAtMost255Characters) {
  const std::string full(kMaxLineLength, 'a');
  // The b would be character 256; it is refused with a bell and the line stays as it was.
  EXPECT_EQ(Read(5, 1, KeyScript().Line(full + "b")), full);
  EXPECT_EQ(terminal_.bells(), 1);
  // Right at the end appends a blank, so it meets the same limit.
  EXPECT_EQ(Read(5, 1, KeyScript().Line(full + "{Right}")), full);
  EXPECT_EQ(terminal_.bells(), 2);
  // In insert mode a key lengthens the line even at its start, so this one is refused too.
  EXPECT_EQ(Read(5, 1, KeyScript().Line(full + "{Home}{Ins}b")), full);
  EXPECT_EQ(terminal_.bells(), 3);
  // Overwriting does not make it longer.
  EXPECT_EQ(Read(5, 1, KeyScript().Line(full + "{Home}b")), std::string("b").append(full, 1));
  EXPECT_EQ(terminal_.bells(), 3);
  // Tab aims for position 256, the next multiple of 8 after 250. Five blanks fit, the sixth is
  // refused, and Tab stops there with a single bell.
  EXPECT_EQ(Read(5, 1, KeyScript().Line(std::string(250, 'a') + "{Tab}")),
            std::string(250, 'a') + "     ");
  EXPECT_EQ(terminal_.bells(), 4);
}

TEST_F(LineEditorTest, KeysTypedAheadAreTakenAsInput) {
  EXPECT_EQ(Read(5, 1, KeyScript().Ahead("ab{Enter}")), "ab");
  // ReadLine found each key already there, so the terminal never had to wait.
  EXPECT_TRUE(terminal_.wait_screens().empty());
}

TEST_F(LineEditorTest, TheCursorShapeShowsTheModeAndEachCallStartsOverwriting) {
  using enum CursorShape;
  EXPECT_EQ(Read(5, 1, KeyScript().Keys("a{Ins}b{Ins}{Enter}")), "ab");
  // One shape for each key's wait: Ins itself is still awaited with the old shape, and the new one
  // shows from the next key on.
  EXPECT_EQ(terminal_.wait_cursors(),
            (std::vector<CursorShape>{kUnderline, kUnderline, kBlock, kBlock, kUnderline}));
  EXPECT_EQ(Read(5, 1, KeyScript().Keys("{Ins}x{Enter}")), "x");
  // The call before used insert mode; were it carried over, this would give "cab".
  EXPECT_EQ(Read(5, 1, KeyScript().Line("ab{Home}c")), "cb");
}

struct BreakCase {
  std::string name;
  std::string key;
};

TEST_F(LineEditorTest, BreakWritesBreakAtTheCursorAndEndsTheRunWithStatusZero) {
  // Ctrl+Break is two zero bytes, which a plain string literal would lose, hence the counted
  // constructor.
  const BreakCase kCases[] = {{"Ctrl+C", "\x03"}, {"Ctrl+Break", std::string(2, '\0')}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The last key of the first group is Left (code 0, scan code 75, the letter K), so the break
    // comes with the cursor on the c in column 3.
    terminal_.AddStrokes({{{"a", "b", "c", "\0K"s}}, {{c.key, "x"}}});
    // A line waiting in a file channel's buffer is written out when the run breaks.
    console_.OpenForAppend(2, "OUT.TXT");
    console_.WriteLine(2, "kept");
    console_.MoveCursor(5, 1);
    try {
      ReadLine(console_);
      // Records the failure without leaving the test, so the other break key is still tried.
      ADD_FAILURE() << "ReadLine returned";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::kEnd);
      EXPECT_EQ(end.status, 0);
    }
    // The break text starts at the cursor, not at the end of the line: it overwrites the c and
    // fills columns 3 to 9.
    EXPECT_EQ(Row(5).substr(0, 12), "ab*Break*EEE");
    EXPECT_EQ(Row(6).substr(0, 31), "Hit any key to return to system");
    EXPECT_EQ(dir_.Read("OUT.TXT"), "kept\r\n");
    // The file is opened for appending, so without this the second case would find "kept" twice.
    std::filesystem::remove(dir_.PathOf("OUT.TXT"));
    // Keys left over from this case must not reach the next one's ReadLine.
    terminal_.DiscardKeys();
  }
}

}  // namespace
}  // namespace vellicor

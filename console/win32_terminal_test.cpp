// The Windows console realisation on a real console: run in a tmux pane under wine (or on
// Windows in a console window), never with the standard streams taken for a console.

#include "console/win32_terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/screen.h"
#include "console/win32_api.h"
#include "console/win32_console_text.h"

namespace vellicor {
namespace {

// The screen buffer the console shows now.
class ActiveBuffer {
 public:
  // CONOUT$ opens the buffer that is active at this moment, and the handle stays with that buffer
  // when another becomes active later. So an object made before the terminal keeps looking at the
  // user's buffer, and one made after Present looks at the terminal's.
  ActiveBuffer()
      : handle_(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {}
  ~ActiveBuffer() { ::CloseHandle(handle_); }
  // A copy would close the same handle a second time.
  ActiveBuffer(const ActiveBuffer&) = delete;
  ActiveBuffer& operator=(const ActiveBuffer&) = delete;

  // Rows and columns count from 1, as in Screen. The text is cut to what the console delivered, so
  // a failed read compares as an empty string instead of a run of NULs.
  std::wstring Characters(int row, int column, int count) const {
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(handle_, text.data(), static_cast<DWORD>(count), At(row, column),
                                  &got);
    text.resize(got);
    return text;
  }
  // A failed read gives 0, which none of the expected attributes here equals.
  WORD Attribute(int row, int column) const {
    WORD attribute = 0;
    DWORD got = 0;
    ::ReadConsoleOutputAttribute(handle_, &attribute, 1, At(row, column), &got);
    return attribute;
  }
  // Writes behind the terminal's back: what its shown screen believes to be there no longer holds
  // for these cells.
  void Put(int row, int column, const std::wstring& text, WORD attribute) const {
    DWORD done = 0;
    ::WriteConsoleOutputCharacterW(handle_, text.c_str(), static_cast<DWORD>(text.size()),
                                   At(row, column), &done);
    ::FillConsoleOutputAttribute(handle_, attribute, static_cast<DWORD>(text.size()),
                                 At(row, column), &done);
  }
  CONSOLE_CURSOR_INFO Cursor() const {
    CONSOLE_CURSOR_INFO info{};
    ::GetConsoleCursorInfo(handle_, &info);
    return info;
  }
  // The window onto the buffer, from its first cell.
  bool SetWindow(int rows, int columns) const {
    // The rectangle's edges are inclusive, hence the -1: 20 rows and 60 columns give right 59 and
    // bottom 19. The buffer keeps its size, so cells outside the window can still be read.
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    return ::SetConsoleWindowInfo(handle_, TRUE, &window) != 0;
  }
  // Counts from 0 with X as the column, unlike the row and column arguments of the other methods.
  COORD CursorAt() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(handle_, &info);
    return info.dwCursorPosition;
  }

 private:
  // COORD takes the column first and counts from 0: row 25, column 80 becomes {79, 24}.
  static COORD At(int row, int column) {
    return {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  }
  HANDLE handle_;
};

// The mode belongs to the console's input buffer, not to a handle, so a handle opened just for
// this reads what the terminal set through its own.
DWORD InputMode() {
  HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  ::GetConsoleMode(input, &mode);
  ::CloseHandle(input);
  return mode;
}

// Puts a key into the console's input queue as a press followed by its release, the pair a real
// keystroke leaves. A test expects one text for the two records.
void TypeKey(WORD virtual_key, WORD scan, wchar_t character, DWORD state) {
  HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    // The first record has i == 0 and so is the press; the repeat count is 1.
    records[i].Event.KeyEvent = {i == 0, 1, virtual_key, scan, {character}, state};
  }
  DWORD written = 0;
  ::WriteConsoleInputW(input, records, 2, &written);
  ::CloseHandle(input);
}

TEST(Win32TerminalTest, CellsShowThePcGlyphsInTheirAttributesAndReadBack) {
  Win32Terminal terminal;
  Screen screen;
  screen.Clear(0x07);
  screen.Set(1, 1, Cell{0x01, 0x1E});    // smiling face, yellow on blue
  screen.Set(1, 2, Cell{0xB1, 0x4F});    // medium shade, white on red
  screen.Set(1, 3, Cell{'A', 0x9F});     // bit 7: the bright background that stands for blink
  screen.Set(25, 80, Cell{0x82, 0x70});  // the last cell
  terminal.Present(screen, CursorShape::kHidden);

  const ActiveBuffer shown;
  // The fourth character was never set: it is the blank that Clear left, and its attribute 0x07 is
  // checked below.
  EXPECT_EQ(shown.Characters(1, 1, 4), L"\u263A\u2592A ");
  EXPECT_EQ(shown.Attribute(1, 1), 0x1E);
  EXPECT_EQ(shown.Attribute(1, 2), 0x4F);
  EXPECT_EQ(shown.Attribute(1, 3), 0x9F);
  EXPECT_EQ(shown.Attribute(1, 4), 0x07);
  EXPECT_EQ(shown.Characters(25, 80, 1), L"\u00E9");
  EXPECT_EQ(shown.Attribute(25, 80), 0x70);

  // A change shows; what did not change is left as it is on the console.
  shown.Put(10, 1, L"untouched", 0x07);
  screen.Set(1, 2, Cell{'B', 0x07});
  // The text put in row 10 survives just because this call writes the differing cells; a full
  // redraw would lay the model's blanks over it.
  terminal.Present(screen, CursorShape::kHidden);
  EXPECT_EQ(shown.Characters(1, 1, 3), L"\u263ABA");
  EXPECT_EQ(shown.Characters(10, 1, 9), L"untouched");
}

TEST(Win32TerminalTest, TheCursorTakesTheShapeTheLineEditorAsksFor) {
  Win32Terminal terminal;
  Screen screen;
  screen.SetCursor(12, 34);
  struct Case {
    CursorShape shape;
    BOOL visible;
    DWORD size;
  };
  // The underline comes twice so that the cursor is also seen to return, with its size, after
  // having been hidden.
  const Case kCases[] = {
      {CursorShape::kUnderline, TRUE, 12},
      {CursorShape::kBlock, TRUE, 50},
      {CursorShape::kHidden, FALSE, 0},
      {CursorShape::kUnderline, TRUE, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    terminal.Present(screen, c.shape);
    const ActiveBuffer shown;
    const CONSOLE_CURSOR_INFO cursor = shown.Cursor();
    EXPECT_EQ(cursor.bVisible, c.visible);
    // The 0 given for the hidden shape is a filler, as a hidden cursor's size and place are not
    // compared. For the others, row 12 and column 34 are Y 11 and X 33 on the console.
    if (c.visible) {
      EXPECT_EQ(cursor.dwSize, c.size);
      EXPECT_EQ(shown.CursorAt().X, 33);
      EXPECT_EQ(shown.CursorAt().Y, 11);
    }
  }
}

TEST(Win32TerminalTest, AfterAnotherProgramTheConsoleIsTakenBackAndDrawnWhole) {
  Win32Terminal terminal;
  Screen screen;
  screen.Clear(0x07);
  screen.Set(5, 5, Cell{'Q', 0x1E});
  terminal.Present(screen, CursorShape::kUnderline);
  const DWORD ours = InputMode();
  {
    // What a program that shares the console might do: its own modes, a buffer of its own.
    const ActiveBuffer drawn;
    // Spoils a cell whose content in the model does not change. The later Present gets the same
    // screen again, so a mere difference would leave the X standing.
    drawn.Put(5, 5, L"X", 0x07);
    HANDLE other = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                               CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_TRUE(::SetConsoleActiveScreenBuffer(other));
    HANDLE input =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetConsoleMode(input, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    ::CloseHandle(input);
    ::CloseHandle(other);
  }
  // Has to come before Present: it makes the terminal forget what it believes is shown, so that
  // the next picture is drawn whole, on its own buffer again.
  terminal.TakeBack();
  terminal.Present(screen, CursorShape::kUnderline);
  EXPECT_EQ(InputMode(), ours);
  const ActiveBuffer shown;
  EXPECT_EQ(shown.Characters(5, 5, 1), L"Q");
  EXPECT_EQ(shown.Attribute(5, 5), 0x1E);
  EXPECT_TRUE(shown.Cursor().bVisible);
}

TEST(Win32TerminalTest, TheConsoleIsGivenBackAsItWasFoundWithTheLastPictureOnIt) {
  // Opened before the terminal exists, so it is the user's buffer that gets the text.
  const ActiveBuffer original;
  original.Put(1, 1, L"before", 0x1F);
  original.Put(3, 1, L"kept", 0x07);
  const DWORD mode = InputMode();
  const CONSOLE_CURSOR_INFO cursor = original.Cursor();
  {
    Win32Terminal terminal;
    Screen model;
    // What the console showed is the model's start: the colour capture reads its first cell.
    ASSERT_TRUE(terminal.ReadShown(model));
    EXPECT_EQ(model.RowText(1).substr(0, 6), "before");
    EXPECT_EQ(model.At(1, 1).attr, 0x1F);
    model.Clear(0x1F);
    model.Set(2, 1, Cell{'l', 0x1F});
    model.Set(2, 2, Cell{'a', 0x1F});
    model.Set(2, 3, Cell{'s', 0x1F});
    model.Set(2, 4, Cell{'t', 0x1F});
    model.SetCursor(4, 1);
    terminal.Present(model, CursorShape::kBlock);
    // A fresh object is needed here, as `original` still refers to the user's buffer, where
    // "before" stands until the end.
    EXPECT_NE(ActiveBuffer().Characters(1, 1, 6), L"before") << "drawn on the user's buffer";
    EXPECT_NE(InputMode(), mode);
    terminal.Restore();
    EXPECT_EQ(InputMode(), mode);
  }
  const ActiveBuffer after;
  EXPECT_EQ(after.Characters(2, 1, 4), L"last");
  EXPECT_EQ(after.Attribute(2, 1), 0x1F);
  // "kept" stood here before the run; the blanks of the last picture replace it too.
  EXPECT_EQ(after.Characters(3, 1, 4), L"    ") << "the last picture is whole";
  EXPECT_EQ(after.CursorAt().X, 0);
  // The position comes from the last picture, row 4 and column 1 being Y 3 and X 0, while
  // visibility and size return to the user's despite the block cursor shown last.
  EXPECT_EQ(after.CursorAt().Y, 3);
  EXPECT_EQ(after.Cursor().bVisible, cursor.bVisible);
  EXPECT_EQ(after.Cursor().dwSize, cursor.dwSize);
  EXPECT_EQ(InputMode(), mode);
}

TEST(Win32TerminalTest, ARunThatDrewNothingLeavesTheConsoleUntouched) {
  const ActiveBuffer original;
  original.Put(1, 1, L"before", 0x1F);
  { Win32Terminal terminal; }
  EXPECT_EQ(ActiveBuffer().Characters(1, 1, 6), L"before");
  EXPECT_EQ(ActiveBuffer().Attribute(1, 1), 0x1F);
}

TEST(Win32TerminalTest, AWindowSmallerThanTheScreenShowsTheSizeNeededAndTakesNoKey) {
  Win32Terminal terminal;
  Screen screen;
  screen.Clear(0x1E);
  screen.Set(1, 1, Cell{'Q', 0x1E});
  terminal.Present(screen, CursorShape::kUnderline);
  const ActiveBuffer shown;
  ASSERT_TRUE(shown.SetWindow(20, 60)) << "the console cannot make its window smaller";

  TypeKey('X', 45, L'x', 0);
  // This read is also what notices the new window size and draws the notice, since no Present has
  // come in between. The x is dropped, not kept for later: the first key read after the window
  // grows is y.
  EXPECT_EQ(terminal.ReadKey(false), std::string()) << "a key taken in a window too small";
  EXPECT_EQ(shown.Characters(1, 1, 54), L"Vellicor needs a window of at least 80x25; this one is");
  // The notice wraps at the window's width. Row 1 holds 54 characters, and a space with "60x20."
  // would make 61, one more than the 60 columns. The size reads width first.
  EXPECT_EQ(shown.Characters(2, 1, 7), L"60x20. ");
  EXPECT_EQ(shown.Attribute(1, 1), 0x07) << "the notice is in the console's own colours";
  EXPECT_FALSE(shown.Cursor().bVisible);
  terminal.Present(screen, CursorShape::kUnderline);
  EXPECT_EQ(shown.Characters(1, 1, 8), L"Vellicor") << "the screen drawn over the notice";

  ASSERT_TRUE(shown.SetWindow(kRows, kColumns));
  TypeKey('Y', 21, L'y', 0);
  EXPECT_EQ(terminal.ReadKey(false), "y");
  // No Present follows the resize: the read draws again the last screen it was given, including
  // the one presented while the notice stood.
  EXPECT_EQ(shown.Characters(1, 1, 3), L"Q  ") << "drawn whole once the window fits";
  EXPECT_EQ(shown.Attribute(1, 1), 0x1E);
  EXPECT_TRUE(shown.Cursor().bVisible);
}

TEST(Win32TerminalTest, KeysComeAsTheirTextsAndWaitingOnesCanBeDropped) {
  Win32Terminal terminal;
  EXPECT_EQ(terminal.ReadKey(false), std::string()) << "a key came that nobody typed";
  TypeKey('X', 45, L'x', 0);
  TypeKey(VK_LEFT, 75, 0, ENHANCED_KEY);
  TypeKey('C', 46, 3, LEFT_CTRL_PRESSED);
  EXPECT_EQ(terminal.ReadKey(false), "x");
  // A key without a character comes as NUL and the character numbered by its scan code: 75 is 'K'.
  // The length is given because the literal would otherwise end at the NUL. Waiting cannot hang
  // here, as the key is already queued.
  EXPECT_EQ(terminal.ReadKey(true), std::string("\0K", 2));
  EXPECT_EQ(terminal.ReadKey(true), "\x03");
  // The releases of the three keys are still accounted for: they yield no text of their own.
  EXPECT_EQ(terminal.ReadKey(false), std::string());

  TypeKey('Y', 21, L'y', 0);
  terminal.DiscardKeys();
  EXPECT_EQ(terminal.ReadKey(false), std::string());
}

// The command line's UTF-8 output shows on the console as its characters, also one cut
// between two writes.
TEST(Win32TerminalTest, TextInUtf8ShowsOnTheConsoleAsItsCharacters) {
  ActiveBuffer console;
  HANDLE output =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  {
    const std::unique_ptr<TextSink> text = SinkFor(output, stdout);
    // Without a console behind the handle another kind of sink would come back, and the checks
    // below would say nothing about console output.
    ASSERT_NE(dynamic_cast<ConsoleSink*>(text.get()), nullptr);
    // Ends in the first byte of a two-byte character; the sink has to hold it until the next write
    // brings 0x87 and completes U+00C7.
    EXPECT_EQ(text->Write("\r\n\xC3"), 0);
    // The literal is split because a hex escape takes every hex digit that follows: "\x87a" would
    // be one number. The write ends two bytes into the three of U+65E5, and the next one begins
    // with the last, 0xA5.
    EXPECT_EQ(text->Write("\x87"
                          "a \xE6\x97"),
              0);
    EXPECT_EQ(text->Write("\xA5\xE6\x9C\xAC \xE2\x82\xAC\r\n"), 0);
    EXPECT_EQ(text->Flush(), 0);
    // On the console at once, before the sink ends. The text's row is the one above the
    // cursor (buffer rows count from 0, these from 1).
    EXPECT_EQ(console.Characters(console.CursorAt().Y, 1, 7), L"\u00C7a \u65E5\u672C \u20AC");
  }
  ::CloseHandle(output);
}

}  // namespace
}  // namespace vellicor

#include "console/win32_terminal.h"

#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console/codepage437.h"
#include "console/termination_hold.h"
#include "console/win32_keys.h"

namespace vellicor {

namespace {

// Cursor sizes in percent of the cell: the underline of overwrite mode (the PC's two bottom
// lines of sixteen) and the lower-half block of insert mode.
constexpr DWORD kUnderlineSize = 12;
constexpr DWORD kBlockSize = 50;
constexpr DWORD kPauseMilliseconds = 300;
constexpr DWORD kEventsPerRead = 64;
// Key events only, with Ctrl+C as a key and no editing by the console; no quick-edit
// selection that would hold the program up.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// What the control handler, on a thread of its own, needs to give the console back.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
};
SavedConsole saved;
std::atomic<bool> taken_over = false;

void GiveBack() {
  if (!taken_over.exchange(false)) return;
  ::SetConsoleActiveScreenBuffer(saved.original);
  ::SetConsoleCursorInfo(saved.original, &saved.cursor);
  ::SetConsoleTextAttribute(saved.original, saved.attributes);
  ::SetConsoleMode(saved.input, saved.input_mode);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return TRUE;  // comes as a key too
    case CTRL_BREAK_EVENT: {
      // Always a signal to the console: it becomes the key the line editor takes as a break.
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = TRUE;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
      record.Event.KeyEvent.uChar.UnicodeChar = 3;
      record.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
      DWORD written = 0;
      ::WriteConsoleInputW(saved.input, &record, 1, &written);
      return TRUE;
    }
    default:
      // Closing the window, logoff, shutdown: the process ends when this returns.
      AwaitEndOfTerminationHolds();
      GiveBack();
      return FALSE;
  }
}

[[noreturn]] void Fail(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

wchar_t Glyph(std::uint8_t ch) { return ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch)); }

std::uint8_t PcByte(wchar_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  return UnicodeToCp437(static_cast<char32_t>(c)).value_or('?');
}

}  // namespace

Win32Terminal::Win32Terminal() {
  // The console itself, whatever the standard streams are: its keyboard and the screen
  // buffer it shows now.
  input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  original_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (input_ == INVALID_HANDLE_VALUE || original_ == INVALID_HANDLE_VALUE) {
    CloseHandles();
    Fail("there is no console");
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleMode(input_, &saved.input_mode) ||
      !::GetConsoleScreenBufferInfo(original_, &info) ||
      !::GetConsoleCursorInfo(original_, &saved.cursor)) {
    CloseHandles();
    Fail("the console cannot be read");
  }
  saved.input = input_;
  saved.original = original_;
  saved.attributes = info.wAttributes;

  buffer_ =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer_ == INVALID_HANDLE_VALUE) {
    CloseHandles();
    Fail("no screen buffer");
  }
  // At least the 80 by 25 cells, and as large as the window, which a buffer cannot be under.
  const COORD size{std::max<SHORT>(kColumns, info.srWindow.Right - info.srWindow.Left + 1),
                   std::max<SHORT>(kRows, info.srWindow.Bottom - info.srWindow.Top + 1)};
  ::SetConsoleScreenBufferSize(buffer_, size);
  ::SetConsoleTextAttribute(buffer_, info.wAttributes);
  own_attributes_ = info.wAttributes;

  if (!::SetConsoleMode(input_, kInputMode)) {
    CloseHandles();
    Fail("the keyboard cannot be set");
  }
  taken_over = true;
  ::SetConsoleCtrlHandler(OnControl, TRUE);
  if (!::SetConsoleActiveScreenBuffer(buffer_)) {
    Restore();
    CloseHandles();
    Fail("the screen buffer cannot be shown");
  }
  SetCursor(last_screen_, CursorShape::kHidden);
  FollowWindowSize();
}

Win32Terminal::~Win32Terminal() {
  Restore();
  CloseHandles();
}

void Win32Terminal::CloseHandles() {
  for (HANDLE* handle : {&buffer_, &original_, &input_}) {
    if (*handle != INVALID_HANDLE_VALUE) ::CloseHandle(*handle);
    *handle = INVALID_HANDLE_VALUE;
  }
}

void Win32Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  if (presented_) LeaveLastScreen();
  GiveBack();
  ::SetConsoleCtrlHandler(OnControl, FALSE);
}

bool Win32Terminal::LeftText() const {
  if (!presented_) return false;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (last_screen_.At(row, column).ch != ' ') return true;
    }
  }
  return false;
}

// As on the PC, the last picture stays when the run ends and what follows goes on below it:
// it goes into the console's own buffer, where its window stands, with the cursor where the
// program left it.
void Win32Terminal::LeaveLastScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(original_, &info)) return;
  const COORD origin{info.srWindow.Left, info.srWindow.Top};
  std::vector<CHAR_INFO> cells(std::size_t{kRows} * kColumns);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = last_screen_.At(row, column);
      CHAR_INFO& shown = cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
      shown.Char.UnicodeChar = Glyph(cell.ch);
      shown.Attributes = cell.attr;
    }
  }
  SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + kColumns - 1),
                  static_cast<SHORT>(origin.Y + kRows - 1)};
  ::WriteConsoleOutputW(original_, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &area);
  ::SetConsoleCursorPosition(original_,
                             COORD{static_cast<SHORT>(origin.X + last_screen_.CursorColumn() - 1),
                                   static_cast<SHORT>(origin.Y + last_screen_.CursorRow() - 1)});
}

bool Win32Terminal::ReadShown(Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(original_, &info)) return false;
  const SHORT width = std::min<SHORT>(kColumns, info.dwSize.X - info.srWindow.Left);
  for (int row = 1; row <= kRows; ++row) {
    const COORD from{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row - 1)};
    if (from.Y >= info.dwSize.Y) break;
    std::array<wchar_t, kColumns> characters{};
    std::array<WORD, kColumns> attributes{};
    DWORD got_characters = 0;
    DWORD got_attributes = 0;
    if (!::ReadConsoleOutputCharacterW(original_, characters.data(), width, from,
                                       &got_characters) ||
        !::ReadConsoleOutputAttribute(original_, attributes.data(), width, from, &got_attributes))
      return false;
    for (DWORD column = 0; column < std::min(got_characters, got_attributes); ++column) {
      screen.Set(row, static_cast<int>(column) + 1,
                 Cell{PcByte(characters[column]), static_cast<std::uint8_t>(attributes[column])});
    }
  }
  return true;
}

void Win32Terminal::Present(const Screen& screen, CursorShape cursor) {
  last_screen_ = screen;
  last_cursor_ = cursor;
  presented_ = true;
  FollowWindowSize();
  Draw(screen, cursor);
}

// The size of the window onto the buffer; true when it changed.
bool Win32Terminal::FollowWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(buffer_, &info)) return false;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const bool changed = shown_.Resize(rows, columns);
  as_on_unix_.Resize(rows, columns);
  keys_.WindowFits(shown_.Fits());
  return changed;
}

// A window that shows nothing known gets the whole screen in one write, otherwise each row
// its changed cells, from the first to the last, in one.
void Win32Terminal::Draw(const Screen& screen, CursorShape cursor) {
  const Drawing drawing = shown_.Update(screen, false);
  // A Unix terminal is given the same screens with their scrolls, and so may write other
  // cells last.
  const Drawing on_unix = as_on_unix_.Update(screen, true);
  if (drawing.too_small) {
    if (!drawing.notice.empty()) ShowNotice(drawing.notice);
    return;
  }
  if (drawing.clear) {
    WriteCells(screen, 1, kRows, 1, kColumns);
  } else {
    for (std::size_t i = 0; i < drawing.spans.size();) {
      const int row = drawing.spans[i].row;
      const int first = drawing.spans[i].first;
      while (i + 1 < drawing.spans.size() && drawing.spans[i + 1].row == row) ++i;
      WriteCells(screen, row, row, first, drawing.spans[i].last);
      ++i;
    }
  }
  if (cursor == CursorShape::kHidden) {
    HideCursor(WrittenEnd(on_unix));
  } else {
    SetCursor(screen, cursor);
  }
}

// Where a terminal that writes the drawing cell by cell leaves its cursor: after the last cell
// written, at the last column once the row is full, or at the corner of a window cleared
// and left blank. None when nothing was written.
std::optional<COORD> Win32Terminal::WrittenEnd(const Drawing& drawing) {
  if (!drawing.spans.empty()) {
    const CellSpan& last = drawing.spans.back();
    return COORD{static_cast<SHORT>(std::min(last.last + 1, kColumns) - 1),
                 static_cast<SHORT>(last.row - 1)};
  }
  if (drawing.clear) return COORD{0, 0};
  return std::nullopt;
}

// The hidden cursor stands where a Unix terminal's would after the same drawing, so that the
// same screens leave the same cursor on both systems.
void Win32Terminal::HideCursor(std::optional<COORD> at) {
  CONSOLE_CURSOR_INFO info{kUnderlineSize, FALSE};
  if (at) {
    ::SetConsoleCursorPosition(buffer_, *at);
    cursor_at_ = *at;
    // A console shown on a terminal (wine's) moves the terminal's cursor as it writes, and to
    // the console's cursor only while that is visible: shown for an instant, it goes there.
    if (shape_ == CursorShape::kHidden) {
      info.bVisible = TRUE;
      ::SetConsoleCursorInfo(buffer_, &info);
      info.bVisible = FALSE;
      shape_.reset();
    }
  }
  if (shape_ == CursorShape::kHidden) return;
  ::SetConsoleCursorInfo(buffer_, &info);
  shape_ = CursorShape::kHidden;
}

// The cells of rows `top` to `bottom`, columns `first` to `last`; the console's attributes
// are the PC's, bit 7 the bright background that stands for blinking there.
void Win32Terminal::WriteCells(const Screen& screen, int top, int bottom, int first, int last) {
  const int width = last - first + 1;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * (bottom - top + 1)));
  for (int row = top; row <= bottom; ++row) {
    for (int column = first; column <= last; ++column) {
      const Cell& cell = screen.At(row, column);
      CHAR_INFO& shown = cells[static_cast<std::size_t>((row - top) * width + column - first)];
      shown.Char.UnicodeChar = Glyph(cell.ch);
      shown.Attributes = cell.attr;
    }
  }
  SMALL_RECT area{static_cast<SHORT>(first - 1), static_cast<SHORT>(top - 1),
                  static_cast<SHORT>(last - 1), static_cast<SHORT>(bottom - 1)};
  ::WriteConsoleOutputW(buffer_, cells.data(),
                        COORD{static_cast<SHORT>(width), static_cast<SHORT>(bottom - top + 1)},
                        COORD{0, 0}, &area);
}

// The whole buffer blank in the console's own colours, the notice from the window's corner.
void Win32Terminal::ShowNotice(const std::vector<std::string>& notice) {
  SetCursor(last_screen_, CursorShape::kHidden);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(buffer_, &info)) return;
  const auto count = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(buffer_, L' ', count, COORD{0, 0}, &done);
  ::FillConsoleOutputAttribute(buffer_, own_attributes_, count, COORD{0, 0}, &done);
  SHORT row = info.srWindow.Top;
  for (const std::string& line : notice) {
    const std::wstring text(line.begin(), line.end());
    ::WriteConsoleOutputCharacterW(buffer_, text.c_str(), static_cast<DWORD>(text.size()),
                                   COORD{info.srWindow.Left, row++}, &done);
  }
}

void Win32Terminal::SetCursor(const Screen& screen, CursorShape cursor) {
  if (cursor != CursorShape::kHidden) {
    const COORD at{static_cast<SHORT>(screen.CursorColumn() - 1),
                   static_cast<SHORT>(screen.CursorRow() - 1)};
    if (at.X != cursor_at_.X || at.Y != cursor_at_.Y) {
      ::SetConsoleCursorPosition(buffer_, at);
      cursor_at_ = at;
    }
  }
  if (shape_ == cursor) return;
  CONSOLE_CURSOR_INFO info{cursor == CursorShape::kBlock ? kBlockSize : kUnderlineSize,
                           cursor != CursorShape::kHidden};
  ::SetConsoleCursorInfo(buffer_, &info);
  shape_ = cursor;
}

void Win32Terminal::DiscardKeys() {
  TakeEvents(false);
  keys_.Clear();
  ::FlushConsoleInputBuffer(input_);
}

std::optional<std::string> Win32Terminal::ReadKey(bool wait) {
  while (keys_.Empty() && !keyboard_gone_) {
    DWORD waiting = 0;
    const bool none = !::GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0;
    // Nothing typed waits: a burst of refused keys is over.
    if (none) keys_.KeyboardIdle();
    if (!wait && none) break;
    TakeEvents(true);
    if (!wait) break;
  }
  if (auto key = keys_.Pop()) return key;
  if (keyboard_gone_) return std::nullopt;
  return std::string();
}

// Reads the events that wait (with `block`, at least one, sleeping until it comes).
void Win32Terminal::TakeEvents(bool block) {
  DWORD waiting = 0;
  if (!block && (!::GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0)) return;
  std::array<INPUT_RECORD, kEventsPerRead> records;
  DWORD got = 0;
  if (!::ReadConsoleInputW(input_, records.data(), kEventsPerRead, &got)) {
    keyboard_gone_ = true;
    return;
  }
  // A window resized need not change the buffer and so may come without an event: its size
  // is looked at as the user acts, before the keys are judged by it.
  if (FollowWindowSize() && presented_) Draw(last_screen_, last_cursor_);
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      // The console may have moved or cleared what it showed: all of it again.
      shown_.Invalidate();
      as_on_unix_.Invalidate();
      if (presented_) Present(last_screen_, last_cursor_);
      continue;
    }
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const auto decoded =
        DecodeConsoleKey({key.wVirtualKeyCode, key.wVirtualScanCode,
                          static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
    if (!decoded) continue;
    for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
      if (decoded->refused || !keys_.Push(decoded->key)) Bell();
    }
  }
}

std::optional<int> Win32Terminal::BlockingCall(const std::function<int()>& call) {
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) return call();
  int result = 0;
  std::thread worker([&] {
    result = call();
    ::SetEvent(done);
  });
  const HANDLE events[] = {done, input_};
  // Once the keyboard is gone only the call's end is waited for.
  while (::WaitForMultipleObjects(keyboard_gone_ ? 1 : 2, events, FALSE, INFINITE) ==
         WAIT_OBJECT_0 + 1) {
    TakeEvents(true);
  }
  worker.join();
  ::CloseHandle(done);
  return result;
}

void Win32Terminal::Bell() {
  if (!keys_.BellDue()) return;
  DWORD written = 0;
  ::WriteConsoleW(buffer_, L"\a", 1, &written, nullptr);
}

void Win32Terminal::Pause() { ::Sleep(kPauseMilliseconds); }

// A program that shared the console may have set its modes or shown another buffer.
void Win32Terminal::TakeBack() {
  if (restored_) return;
  ::SetConsoleMode(input_, kInputMode);
  ::SetConsoleActiveScreenBuffer(buffer_);
  shown_.Invalidate();
  as_on_unix_.Invalidate();
  shape_.reset();
  cursor_at_ = COORD{-1, -1};
}

}  // namespace vellicor

#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"
#include "console/win32_api.h"

namespace vellicor {

// The Windows console: a screen buffer of the program's own, cells with the PC's attributes,
// key events with scan codes. Gives the console back as it found it (input mode, active
// buffer, cursor, colours) at every end, also when the console window is closed, the user
// logs off or the system shuts down (the end then waits for a record being written).
class Win32Terminal : public Terminal {
 public:
  // Takes over the console; throws std::system_error when there is none.
  Win32Terminal();
  ~Win32Terminal() override;
  Win32Terminal(const Win32Terminal&) = delete;
  Win32Terminal& operator=(const Win32Terminal&) = delete;

  void Present(const Screen& screen, CursorShape cursor) override;
  void DiscardKeys() override;
  std::optional<std::string> ReadKey(bool wait) override;
  void Bell() override;
  bool IsInteractive() const override { return true; }
  bool ReadShown(Screen& screen) override;
  void Pause() override;
  void TakeBack() override;

  // Gives the console back, the last picture left on it as on the PC. Idempotent.
  void Restore();

 private:
  void CloseHandles();
  void LeaveLastScreen();
  void Draw(const Screen& screen);
  void SetCursor(const Screen& screen, CursorShape cursor);
  void TakeEvents(bool wait);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE original_ = INVALID_HANDLE_VALUE;
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  std::array<Cell, std::size_t{kRows} * kColumns> shown_{};
  bool shown_valid_ = false;
  std::optional<CursorShape> shape_;
  COORD cursor_at_{-1, -1};
  Screen last_screen_;
  CursorShape last_cursor_ = CursorShape::kHidden;
  bool presented_ = false;
  std::deque<std::string> keys_;
  bool keyboard_gone_ = false;
  bool restored_ = false;
};

}  // namespace vellicor

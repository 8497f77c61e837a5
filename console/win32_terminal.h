#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/screen.h"
#include "console/shown_screen.h"
#include "console/terminal.h"
#include "console/win32_api.h"

namespace vellicor {

// The Windows console: a screen buffer of the program's own, cells with the PC's attributes
// drawn by the shown screen's difference, key events with scan codes. A window smaller than
// the screen shows the notice of the size needed instead, and takes no keys. Gives the console back
// as it found it (input mode, active buffer, cursor, colours) at every end, also when the console
// window is closed, the user logs off or the system shuts down (the end then waits for a record
// being written).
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
  // The call runs on a thread of its own while the keys typed meanwhile are taken in, to be
  // read after it: a console that is not read may show them where they are typed (wine's on
  // a Unix terminal does).
  std::optional<int> BlockingCall(const std::function<int()>& call) override;

  // Gives the console back, the last picture left on it as on the PC. Idempotent.
  void Restore();
  // Whether the last picture shown holds any text (an end that cleared the screen leaves
  // none).
  bool LeftText() const;

 private:
  void CloseHandles();
  void LeaveLastScreen();
  bool FollowWindowSize();
  void Draw(const Screen& screen, CursorShape cursor);
  void WriteCells(const Screen& screen, int top, int bottom, int first, int last);
  void ShowNotice(const std::vector<std::string>& notice);
  void SetCursor(const Screen& screen, CursorShape cursor);
  static std::optional<COORD> WrittenEnd(const Drawing& drawing);
  void HideCursor(std::optional<COORD> at);
  void TakeEvents(bool wait);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE original_ = INVALID_HANDLE_VALUE;
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  WORD own_attributes_ = kConsoleAttribute;
  ShownScreen shown_;
  // What a Unix terminal would show, drawn with the scrolls the console's drawing goes without:
  // where its cursor would stand.
  ShownScreen as_on_unix_;
  std::optional<CursorShape> shape_;
  COORD cursor_at_{-1, -1};
  Screen last_screen_;
  CursorShape last_cursor_ = CursorShape::kHidden;
  bool presented_ = false;
  KeyQueue keys_;
  bool keyboard_gone_ = false;
  bool restored_ = false;
};

}  // namespace vellicor

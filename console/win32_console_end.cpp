#include "console/win32_console_end.h"

namespace vellicor {

bool WaitsForKeyAtEnd(int status, bool leaves_text, ConsoleProcessList processes) {
  if (status == 0 && !leaves_text) return false;
  DWORD ids[2];
  // 0: no console; more than one: a shell or another program shares it.
  return processes(ids, 2) == 1;
}

void WaitForKeyPress() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace vellicor

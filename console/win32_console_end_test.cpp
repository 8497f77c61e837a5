// When a run's end waits for a key: the console's process list is a stand-in here, since no
// test can start the program as a double click does.

#include "console/win32_console_end.h"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

DWORD WINAPI NoConsole(LPDWORD, DWORD) { return 0; }
DWORD WINAPI OwnConsole(LPDWORD ids, DWORD size) {
  if (size >= 1) ids[0] = 7;
  return 1;
}
DWORD WINAPI FromAShell(LPDWORD ids, DWORD size) {
  if (size >= 2) {
    ids[0] = 7;
    ids[1] = 3;
  }
  return 2;
}
// More processes than the list has room for: only the count comes back.
DWORD WINAPI ManySharing(LPDWORD, DWORD) { return 5; }

TEST(ConsoleEndTest, OnlyAnEndWithSomethingToReadInAConsoleOfItsOwnWaits) {
  struct Case {
    const char* what;
    int status;
    bool leaves_text;
    ConsoleProcessList processes;
    bool waits;
  };
  const Case kCases[] = {
      {"the error report, own console", 255, true, OwnConsole, true},
      {"a message and status 0 (no archiver), own console", 0, true, OwnConsole, true},
      {"a message on standard error, own console", 1, false, OwnConsole, true},
      {"an exit that cleared the screen, own console", 0, false, OwnConsole, false},
      {"the error report, started from a shell", 255, true, FromAShell, false},
      {"a message, among many", 0, true, ManySharing, false},
      {"no console at all", 1, true, NoConsole, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WaitsForKeyAtEnd(c.status, c.leaves_text, c.processes), c.waits);
  }
}

}  // namespace
}  // namespace vellicor

#pragma once

// The end of a run in a console window of its own (a double click), which closes with the
// program: a last message would be gone before it could be read.

#include "console/win32_api.h"

namespace vellicor {

// GetConsoleProcessList's form: fills up to `size` process ids, gives how many there are.
using ConsoleProcessList = DWORD(WINAPI*)(LPDWORD ids, DWORD size);

// Whether the end waits for a key before the program goes: it leaves something to read (a
// status other than 0, or text on the last screen) and no other process shares the console
// (no shell from which it was started, whose window stays).
bool WaitsForKeyAtEnd(int status, bool leaves_text,
                      ConsoleProcessList processes = ::GetConsoleProcessList);

// Waits until a key is pressed on the console, keys typed before it not counted.
void WaitForKeyPress();

}  // namespace vellicor

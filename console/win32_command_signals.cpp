// The command line's requests to end on the Windows console: Ctrl+C, Ctrl+Break, the window's
// closing, logoff and shutdown, each on a thread of its own. Until the run's file begins to
// take its name they end the run at once, with the status the system's own handling gives;
// from then on Ctrl+C and Ctrl+Break are dropped, and a close waits for the run's own end,
// as the system ends the process once its handler returns.

#include <atomic>

#include "console/command_signals.h"
#include "console/live_temporaries.h"
#include "console/win32_api.h"

namespace vellicor {

namespace {

enum State : int {
  kRunning,
  kSettled,   // the file takes its name: a request is held back
  kHeldBack,  // and one came
  kEnding,    // a request ends the run: no commit begins
};
std::atomic<int> g_state{kRunning};
static_assert(std::atomic<int>::is_always_lock_free);

// A file open in this process cannot be removed: a later run clears the temporary one.
[[noreturn]] void EndAsInterrupted() { ::ExitProcess(STATUS_CONTROL_C_EXIT); }

[[noreturn]] void AwaitTheEnd() {
  for (;;) ::Sleep(INFINITE);
}

BOOL WINAPI OnEnding(DWORD event) {
  if (!HoldBackIfSettled(static_cast<int>(event))) EndAsInterrupted();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The run's end (or a failed commit, UnsettleRun) ends the process while this waits.
  AwaitTheEnd();
}

}  // namespace

void InstallCommandSignalHandlers() { ::SetConsoleCtrlHandler(OnEnding, TRUE); }

void SettleRun() {
  int state = kRunning;
  if (!g_state.compare_exchange_strong(state, kSettled) && state == kEnding) AwaitTheEnd();
}

void UnsettleRun() {
  if (g_state.exchange(kRunning) == kHeldBack) EndAsInterrupted();
}

bool HoldBackIfSettled(int /*signal*/) {
  int state = g_state.load();
  for (;;) {
    if (state == kRunning) {
      if (g_state.compare_exchange_weak(state, kEnding)) return false;
    } else if (state == kSettled) {
      if (g_state.compare_exchange_weak(state, kHeldBack)) return true;
    } else {
      return state == kHeldBack;
    }
  }
}

}  // namespace vellicor

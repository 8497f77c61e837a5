#pragma once

// The temporary files this process is making, so that a signal that ends it can remove them
// first (the command line's handlers, command_signals.h).

#include <string>

namespace vellicor {

// A slot to forget it by, or -1 when no slot is free (the file is then left to a later run).
int RememberLiveTemporary(int dir_fd, const std::string& name);
void ForgetLiveTemporary(int slot);
// Async-signal-safe. On Windows a file open in this process cannot be removed, and a later
// run clears it instead: nothing happens there.
void RemoveLiveTemporaries();

// From the moment the file that is the command line's outcome begins to take its name, a
// request to end the run (the command line's handlers) is held back and then dropped, so that
// the run finishes the commit and reports it: the file is there. UnsettleRun, after a commit
// that failed, lets a request that came meanwhile act at once.
void SettleRun();
void UnsettleRun();
// Async-signal-safe: true when the signal is held back (the handler then returns). On Windows,
// where the request comes on a thread of its own, false also marks the run as ending, so that
// a commit that has not begun never begins (SettleRun then waits for the end).
bool HoldBackIfSettled(int signal);

}  // namespace vellicor

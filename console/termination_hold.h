#pragma once

namespace vellicor {

// The requests to end the program from outside (on Unix hang-up, terminate, interrupt and
// quit; on Windows closing the console window, logoff and shutdown) wait while a file channel
// is open: a file is open only while a header or one record is written, and a second such
// request ends the process at once, which must not happen before a failed write is cut back. They
// take effect when the last hold ends. Defined with the rest of the signal handling, in
// unix_terminal.cpp (on Windows in win32_termination_hold.cpp).
class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};

#ifdef _WIN32
// For the console's control handler, which runs on a thread of its own: returns once no hold
// is in force, and from then on no hold can begin, so the process may end at once.
void AwaitEndOfTerminationHolds();
#endif

}  // namespace vellicor

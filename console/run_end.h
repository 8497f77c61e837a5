#pragma once

namespace vellicor {

// Thrown by the ends of the run (EndProgram, a break, the keyboard going away) and by
// RestartProgram; only the run loop catches it. Channels are already closed when it is thrown.
struct RunEnd {
  enum class Kind { kEnd, kRestart };
  Kind kind = Kind::kEnd;
  int status = 0;
};

}  // namespace vellicor

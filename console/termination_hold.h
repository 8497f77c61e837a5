#pragma once

namespace vellicor {

// While one is held, hang-up, terminate, interrupt and quit wait: a file channel holds one
// while it is open, which is only while a header or one record is written, so that a
// second such signal, which ends the process at once, cannot fall between two write-outs of
// one record or before a failed write is cut back. They arrive when the last hold ends.
// Defined beside the program's other signal handling, in unix_terminal.cpp.
class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};

}  // namespace vellicor

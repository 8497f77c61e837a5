#pragma once

// A run of the built program held at one call (call_hold_library.cpp, preloaded) until the
// test lets it go: the moment another run is started in, found by the event itself.

#include <sys/types.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vellicor::testing {

class CallHold {
 public:
  // `call`: "rename" (of a temporary file) or "append" (the first read of a file opened for
  // appending); `library`: the built call_hold_library.
  CallHold(const std::string& call, const std::string& library);
  ~CallHold();
  CallHold(const CallHold&) = delete;
  CallHold& operator=(const CallHold&) = delete;

  // The environment, as NAME=value, under which a run is held.
  const std::vector<std::string>& Environment() const { return environment_; }
  // The command that runs `command` so (through env).
  std::vector<std::string> Command(const std::vector<std::string>& command) const;
  // Waits until the run of process `pid` is held at the call; false when it ended first (or
  // did not get there within a minute).
  bool WaitUntilHeld(pid_t pid);
  // Lets the held run go on.
  void Release();

 private:
  TempDir fifos_;
  std::vector<std::string> environment_;
  int reached_fd_ = -1;
};

}  // namespace vellicor::testing

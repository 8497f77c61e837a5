#pragma once

// A program run as a real process in a folder, its standard output and error caught.

#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor::testing {

struct ProgramResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  long peak_memory_kb = 0;  // the most memory the process held at once
};

// Where the program's standard input comes from and its standard output goes; the output is
// caught when no file is named.
struct ProgramStreams {
  std::string in = "/dev/null";
  std::string out;
};

class ProgramRun {
 public:
  // Starts `arguments` (the program's path first) in `folder`, standard input the null device.
  ProgramRun(const std::string& folder, const std::vector<std::string>& arguments,
             const ProgramStreams& streams = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t Pid() const { return pid_; }
  bool Finished();
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  long peak_memory_kb_ = 0;
  std::string out_path_, err_path_, catch_folder_;
};

// Runs the program to its end.
ProgramResult RunProgramIn(const std::string& folder, const std::vector<std::string>& arguments,
                           const ProgramStreams& streams = {});

}  // namespace vellicor::testing

namespace vellicor::testing {

// The built program: the one that VELLICOR_PROGRAM names (the Windows build under wine, for
// one), else the one of this build, which the test target names.
inline std::string VellicorPath(const char* built) {
  const char* chosen = std::getenv("VELLICOR_PROGRAM");
  return chosen != nullptr && *chosen != '\0' ? chosen : built;
}

// Whether the program run is the Windows build (under wine), whose folders know no letter case.
inline bool RunsTheWindowsProgram() {
  const char* chosen = std::getenv("VELLICOR_PROGRAM");
  return chosen != nullptr && std::string_view(chosen).ends_with("-under-wine");
}

}  // namespace vellicor::testing

#pragma once

#include <sys/types.h>

#include <string>

#include "testing/temp_dir.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {

// The archiver held at its start until the test lets it go on: a script that tells its
// process id, waits on a named pipe, runs the lines it was given, and then runs the stand-in
// archiver. Every run of it waits for a release of its own.
class HeldArchiver {
 public:
  explicit HeldArchiver(std::string before_archiver = "");
  std::string Script() const;
  // The process id of the next run of the script to start; -1 when none starts in time.
  pid_t WaitForStart() const;
  // Whether a run has started that WaitForStart has not yet told.
  bool Started() const;
  void Release() const;

 private:
  testing::TempDir control_;
  std::string before_archiver_;
};

// Lays `script` into the folder as the archiver data file, runnable.
void LayArchiver(const testing::TempDir& folder, const std::string& script);

// From the main menu: 2, convert, then the saved file of `number` (none: up to the picker);
// false when a screen on the way did not show in time.
bool ChooseToConvert(ProgramRun& run, const std::string& number);

// A saved QUIZ.TTF, the held archiver as the data file, the start and the road to the
// archiver's run; its process id, or -1.
pid_t StartConversion(ProgramRun& run, const HeldArchiver& archiver);

}  // namespace vellicor::e2e

#pragma once

// The exit status of a command, and how the statuses of its parts make one.

namespace vellicor {

enum class CommandStatus {
  kDone = 0,
  kProblemFound = 1,  // a problem in a file, or a file not written or not converted
  kCannotRun = 2,     // a wrong command line, or a file or standard output that failed
};

// The status of a command of several parts: a part that could not run outweighs a problem
// found, which outweighs work done.
constexpr CommandStatus Combined(CommandStatus a, CommandStatus b) {
  if (a == CommandStatus::kCannotRun || b == CommandStatus::kCannotRun)
    return CommandStatus::kCannotRun;
  if (a == CommandStatus::kProblemFound || b == CommandStatus::kProblemFound)
    return CommandStatus::kProblemFound;
  return CommandStatus::kDone;
}

}  // namespace vellicor

#pragma once

// The program's commands for authors and scripts: check, convert, import and export.

#include <functional>
#include <string>
#include <vector>

#include "console/text_sink.h"

namespace vellicor {

// Where a command writes: standard output for what scripts read, standard error for
// complaints. The files named are taken in their own folders.
struct CommandContext {
  TextSink& out;
  TextSink& err;
  // Where the system leaves "*" and "?" in a file operand to the program (Windows): the
  // names of the files the operand matches, in order, none when it matches nothing. Unset
  // where the shell has expanded them.
  std::function<std::vector<std::string>(const std::string& pattern)> files_matching = {};
  int out_error = 0;  // the errno of the first write to standard output that failed
};

// Runs the command line (the arguments after the program's name) and gives the exit status:
// 0 done, 1 a problem in a file, 2 a wrong command line, a file that cannot be read or
// standard output that cannot be written. Nothing escapes it: a failure that no command
// foresaw is one line on standard error and status 2.
int RunCommandLine(const std::vector<std::string>& arguments, CommandContext& context);

}  // namespace vellicor

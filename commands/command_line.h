#pragma once

// The program's commands for authors and scripts: check, convert, import and export.

#include <cstdio>
#include <string>
#include <vector>

#include "console/files.h"

namespace vellicor {

// Where a command works and writes: the files of the current folder, standard output for
// what scripts read, standard error for complaints.
struct CommandContext {
  FileSystem& files;
  std::FILE* out;
  std::FILE* err;
};

// Runs the command line (the arguments after the program's name) and gives the exit status:
// 0 done, 1 a problem in a file, 2 a wrong command line or a file that cannot be read.
int RunCommandLine(const std::vector<std::string>& arguments, CommandContext& context);

}  // namespace vellicor

#pragma once

// The commands of the command line, each given its own arguments; each gives its exit status.

#include "commands/arguments.h"
#include "commands/command_line.h"

namespace vellicor {

inline constexpr int kCommandDone = 0;
inline constexpr int kProblemFound = 1;
inline constexpr int kCannotRun = 2;

int CheckCommand(const Arguments& arguments, CommandContext& context);
int ConvertCommand(const Arguments& arguments, CommandContext& context);
int ExportCommand(const Arguments& arguments, CommandContext& context);
int ImportCommand(const Arguments& arguments, CommandContext& context);

// "vellicor: " and the complaint, on standard error.
void Complain(CommandContext& context, const std::string& complaint);

// A problem in a file or a bank as FILE:LINE: message, the form editors jump to.
void PrintProblem(std::FILE* stream, const std::string& file, int line, const std::string& message);

}  // namespace vellicor

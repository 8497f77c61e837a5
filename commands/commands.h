#pragma once

// The commands of the command line, each given its own arguments; each gives its exit status.

#include <string>

#include "commands/arguments.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "commands/command_status.h"

namespace vellicor {

inline constexpr CommandStatus kCommandDone = CommandStatus::kDone;
inline constexpr CommandStatus kProblemFound = CommandStatus::kProblemFound;
inline constexpr CommandStatus kCannotRun = CommandStatus::kCannotRun;

CommandStatus CheckCommand(const Arguments& arguments, CommandContext& context);
CommandStatus ConvertCommand(const Arguments& arguments, CommandContext& context);
CommandStatus ExportCommand(const Arguments& arguments, CommandContext& context);
CommandStatus ImportCommand(const Arguments& arguments, CommandContext& context);

// A complaint about the command line: the complaint and where to look, status 2.
CommandStatus WrongCommandLine(CommandContext& context, const std::string& complaint);

}  // namespace vellicor

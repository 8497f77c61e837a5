#pragma once

// What the commands write: standard output, every write of it checked, and complaints on
// standard error.

#include <functional>
#include <string>
#include <string_view>

#include "commands/command_line.h"
#include "commands/command_status.h"

namespace vellicor {

// Writes to standard output; false once a write has failed, after which nothing more is
// written.
bool WriteOut(CommandContext& context, std::string_view text);

// Hands what standard output holds to the system now, as a line that a script waits for;
// false when that fails, as for a failed write.
bool FlushOut(CommandContext& context);

// "vellicor: " and the complaint, on standard error.
void Complain(CommandContext& context, const std::string& complaint);

// Runs the command, then puts out what standard output still holds. A write to standard
// output that failed, and a failure that escapes the command, are one line on standard error
// and status 2.
CommandStatus RunToTheEnd(CommandContext& context, const std::function<CommandStatus()>& command);

}  // namespace vellicor

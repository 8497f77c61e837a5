#pragma once

#include "console/console.h"
#include "dialogue/settings.h"

namespace vellicor {

// Runs the dialogue from start-up until the run ends, restarting as often as asked, and
// returns the exit status: 0 after an orderly end or a break, 255 after an error report.
int RunDialogue(Console& console, const Settings& settings);

}  // namespace vellicor

#pragma once

#include <string>

#include "console/console.h"
#include "console/line_editing.h"

namespace vellicor {

// The line editor: takes a typed line at the cursor (typed-ahead keys included), echoes it
// with the screen writer, ends it with one screen-writer line end, and returns it exactly
// as typed. Ctrl+C (code 3) and Ctrl+Break (code 0, scan code 0) break the run. A failure
// is reported at `where`.
std::string ReadLine(Console& console, SourcePlace where = SourcePlace::Here());

}  // namespace vellicor

#pragma once

#include "console/console.h"

namespace vellicor {

// At the end of a run: every channel closed, an archiver left under its working name given
// its stored name back, a leftover "trivia.tmp" deleted; with the folder held.
void ArchiverCleanup(Console& console);

}  // namespace vellicor

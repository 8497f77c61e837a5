#include "dialogue/screens.h"

namespace vellicor {

// Not built yet: the hand-off ends the run in order.
Next NewFileEntry(Run& run) { run.console.EndProgram(); }

Next TitleAuthorEntry(Run& run) { run.console.EndProgram(); }

}  // namespace vellicor

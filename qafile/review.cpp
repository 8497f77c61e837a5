#include "dialogue/screens.h"

namespace vellicor {

// Not built yet: the hand-off ends the run in order.
Next QuestionReview(Run& run) { run.console.EndProgram(); }

Next NextActionMenu(Run& run) { run.console.EndProgram(); }

}  // namespace vellicor

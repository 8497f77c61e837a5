#include "dialogue/screens.h"

namespace vellicor {

// Not built yet: the hand-off ends the run in order.
Next QuestionEntry(Run& run) { run.console.EndProgram(); }

Next AnswerEntry(Run& run) { run.console.EndProgram(); }

}  // namespace vellicor

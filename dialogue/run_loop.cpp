#include "dialogue/run_loop.h"

#include <memory>

#include "console/run_end.h"
#include "dialogue/screens.h"

namespace vellicor {

int RunDialogue(Console& console, const Settings& settings) {
  while (true) {
    // A fresh state for every start: a restart keeps nothing and holds no more memory.
    auto state = std::make_unique<RunState>();
    Run run{console, *state, settings};
    try {
      Next next{StartUp};
      while (true) next = next.screen(run);
    } catch (const RunEnd& end) {
      if (end.kind == RunEnd::Kind::kRestart) continue;
      return end.status;
    } catch (const RunError& error) {
      state->folder_lock.reset();  // the report waits for a key; other runs need not
      console.ReportError(error);
      return 255;
    }
  }
}

PromptEnd Prompt(Run& run) {
  return KeyPrompt(run.console, run.state.last_key, [&run] { ExitProgram(run); });
}

}  // namespace vellicor

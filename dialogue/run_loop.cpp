#include "dialogue/run_loop.h"

#include <memory>

#include "console/run_end.h"
#include "dialogue/screens.h"

namespace vellicor {

int RunDialogue(Console& console, const Settings& settings) {
  while (true) {
    // A fresh state for every start: a restart keeps nothing and holds no more memory.
    auto state = std::make_unique<RunState>();
    Dialogue dialogue{console, *state, settings};
    try {
      Next next{StartUp};
      while (true) next = next.screen(dialogue);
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

PromptEnd Prompt(Dialogue& dialogue, SourcePlace where) {
  return KeyPrompt(
      dialogue.console, dialogue.state.last_key, [&dialogue] { ExitProgram(dialogue); }, where);
}

void Say(Console& console, std::string_view text, SourcePlace where) {
  console.WriteMessage(text, true, where);
}

}  // namespace vellicor

#pragma once

// The map of the dialogue: every screen, declared in one place because the screens name
// each other. A screen does its work through the console and returns the screen that comes
// next; the run loop calls them one after the other, so no call chain grows across screens.

#include "console/console.h"
#include "dialogue/run_state.h"
#include "dialogue/settings.h"

namespace vellicor {

struct Run;
struct Next;
using ScreenFn = Next (*)(Run&);
struct Next {
  ScreenFn screen;
};

// What every screen works with.
struct Run {
  Console& console;
  RunState& state;
  const Settings& settings;
};

// The archiver data file, under its stored and its working name, may be a link to the
// archiver installed with the program, so that no folder needs a copy of its own.
inline constexpr Links kArchiverLinks = Links::kFollowed;

// The key wait of every screen: KeyPrompt with the exit question leading to ExitProgram.
PromptEnd Prompt(Run& run);

// Start-up, menus and the ends of the run (dialogue/).
Next StartUp(Run& run);
Next MainMenu(Run& run);
Next ExistingFileMenu(Run& run);
Next ArchiverMissingScreen(Run& run);
[[noreturn]] void ExitProgram(Run& run);
void ArchiverCleanup(Run& run);
void ScanSavedFiles(Run& run);

// The saved-file picker (dialogue/).
Next SavedFilePicker(Run& run);

// New file, question entry, review and saving (qafile/).
Next NewFileEntry(Run& run);
Next TitleAuthorEntry(Run& run);
Next QuestionEntry(Run& run);
Next AnswerEntry(Run& run);
Next QuestionReview(Run& run);
Next NextActionMenu(Run& run);

// The conversion for the game (convert/).
Next ConvertForGame(Run& run);

}  // namespace vellicor

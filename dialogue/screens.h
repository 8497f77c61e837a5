#pragma once

// The map of the dialogue: every screen, declared in one place because the screens name
// each other. A screen does its work through the console and returns the screen that comes
// next; the run loop calls them one after the other, so no call chain grows across screens.

#include "console/console.h"
#include "dialogue/run_state.h"
#include "dialogue/settings.h"

namespace vellicor {

struct Dialogue;
struct Next;
using ScreenFn = Next (*)(Dialogue&);
struct Next {
  ScreenFn screen;
};

// What every screen works with: the console, the state of the run and the build's settings.
struct Dialogue {
  Console& console;
  RunState& state;
  const Settings& settings;
};

// The key wait of every screen: KeyPrompt with the exit question leading to ExitProgram.
PromptEnd Prompt(Dialogue& dialogue, SourcePlace where = SourcePlace::Here());
// A message and its line end.
void Say(Console& console, std::string_view text, SourcePlace where = SourcePlace::Here());

// Start-up, menus and the ends of the run (dialogue/).
Next StartUp(Dialogue& dialogue);
Next MainMenu(Dialogue& dialogue);
Next ExistingFileMenu(Dialogue& dialogue);
Next ArchiverMissingScreen(Dialogue& dialogue);
[[noreturn]] void ExitProgram(Dialogue& dialogue);
void ScanSavedFiles(Dialogue& dialogue);

// The saved-file picker (dialogue/).
Next SavedFilePicker(Dialogue& dialogue);
// At the cursor, without line end: how many files the scan left out because their names hold
// letters that the PC character set cannot show.
void WriteUnshownFiles(Dialogue& dialogue, SourcePlace where = SourcePlace::Here());

// New file, question entry, review and saving (qafile/).
Next NewFileEntry(Dialogue& dialogue);
Next TitleAuthorEntry(Dialogue& dialogue);
Next QuestionEntry(Dialogue& dialogue);
Next AnswerEntry(Dialogue& dialogue);
Next QuestionReview(Dialogue& dialogue);
Next NextActionMenu(Dialogue& dialogue);

// The conversion for the game (convert/).
Next ConvertForGame(Dialogue& dialogue);

}  // namespace vellicor

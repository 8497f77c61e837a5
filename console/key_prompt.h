#pragma once

#include <functional>
#include <string>

#include "console/console.h"

namespace vellicor {

// The three values that every key wait leaves for its caller.
struct LastKey {
  std::string key;  // the key text with A to Z lower-cased
  float value = 0;  // NumericValue of the text as typed
  float code = 0;   // code of the text's last character as typed
};

// The orderly exit that the exit question leads to when answered "y"; it does not return.
using ExitAction = std::function<void()>;

// How a key prompt ended: with the key the user pressed, or with the "n" of an exit that
// the user declined.
enum class PromptEnd { kKey, kExitDeclined };

// Drops typed-ahead keys, waits for one key and stores it. Esc (a key whose last character
// is 27) asks " do you realy want to exit the program Y or N" on row 25: "y" runs
// `exit_program`, "n" blanks the question and returns with the last key "n". A failure is
// reported at `where`.
PromptEnd KeyPrompt(Console& console, LastKey& last_key, const ExitAction& exit_program,
                    SourcePlace where = SourcePlace::Here());

// The exit question on row 25, asked until the answer is y (true) or n (false, the question
// blanked).
bool ExitConfirmed(Console& console, SourcePlace where = SourcePlace::Here());

// Blanks columns 1 to 79 of rows 2 to 25; row 1 and column 80 keep what they show.
void ClearBody(Console& console);

}  // namespace vellicor

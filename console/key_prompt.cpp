/*
 * Waits for a key and turns Esc into the exit question. Both go through WaitForKey, which
 * overwrites the given LastKey, so after a question it holds the answer and not the Esc that led
 * there. KeyPrompt acts on a "y" itself, while ExitConfirmed hands the answer back and keeps the
 * key in a local LastKey.
 */
#include "console/key_prompt.h"

#include "console/ascii_case.h"
#include "console/keys.h"
#include "console/number_text.h"

namespace vellicor {

namespace {

constexpr std::string_view kExitQuestion = " do you realy want to exit the program Y or N";
constexpr int kExitQuestionBlanks = 78;
constexpr int kBodyBlanks = 79;

// Drops what waits, then blocks for one key: no key typed between the two is lost, and
// nothing spins while the user thinks.
void WaitForKey(Console& console, LastKey& last_key, SourcePlace where) {
  console.DiscardKeys();
  std::string typed = console.WaitKey(CursorShape::kHidden, where);
  last_key.value = NumericValue(typed);
  last_key.code = static_cast<float>(static_cast<unsigned char>(typed.back()));
  last_key.key = LowerAscii(typed);
}

}  // namespace

namespace {

bool AskExit(Console& console, LastKey& last_key, SourcePlace where) {
  while (true) {
    console.MoveCursor(kRows, 1, where);
    console.WriteMessage(kExitQuestion, false, where);
    WaitForKey(console, last_key, where);
    if (last_key.code == kEscKey) continue;
    // The whole key text must match: Alt+2 has scan code 121, the code of "y", but its text is two
    // characters long, so the question is asked again.
    if (last_key.key == "y") return true;
    if (last_key.key == "n") break;
  }
  console.MoveCursor(kRows, 1, where);
  console.WriteBlanks(kExitQuestionBlanks);
  return false;
}

}  // namespace

PromptEnd KeyPrompt(Console& console, LastKey& last_key, const ExitAction& exit_program,
                    SourcePlace where) {
  WaitForKey(console, last_key, where);
  if (last_key.code != kEscKey) return PromptEnd::kKey;
  if (AskExit(console, last_key, where)) exit_program();
  return PromptEnd::kExitDeclined;
}

bool ExitConfirmed(Console& console, SourcePlace where) {
  LastKey last_key;
  return AskExit(console, last_key, where);
}

void ClearBody(Console& console) {
  for (int row = 2; row <= kRows; ++row) {
    console.MoveCursor(row, 1);
    // 79 blanks from column 1 leave the cursor in column 80, so even row 25 is cleared without
    // scrolling.
    console.WriteBlanks(kBodyBlanks);
  }
}

}  // namespace vellicor

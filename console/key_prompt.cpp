#include "console/key_prompt.h"

#include "console/ascii_case.h"
#include "console/number_text.h"

namespace vellicor {

namespace {

constexpr std::string_view kExitQuestion = " do you realy want to exit the program Y or N";
constexpr int kExitQuestionBlanks = 78;
constexpr int kBodyBlanks = 79;

// Drops what waits, then blocks for one key: no key typed between the two is lost, and
// nothing spins while the user thinks.
void WaitForKey(Console& console, LastKey& last_key) {
  console.DiscardKeys();
  std::string typed = console.WaitKey();
  last_key.value = NumericValue(typed);
  last_key.code = static_cast<float>(static_cast<unsigned char>(typed.back()));
  last_key.key = LowerAscii(typed);
}

}  // namespace

PromptEnd KeyPrompt(Console& console, LastKey& last_key, const ExitAction& exit_program) {
  WaitForKey(console, last_key);
  if (last_key.code != 27) return PromptEnd::kKey;
  while (true) {
    console.MoveCursor(kRows, 1);
    console.WriteMessage(kExitQuestion, false);
    WaitForKey(console, last_key);
    if (last_key.code == 27) continue;
    if (last_key.key == "y") exit_program();
    if (last_key.key == "n") break;
  }
  console.MoveCursor(kRows, 1);
  console.WriteBlanks(kExitQuestionBlanks);
  return PromptEnd::kExitDeclined;
}

void ClearBody(Console& console) {
  for (int row = 2; row <= kRows; ++row) {
    console.MoveCursor(row, 1);
    console.WriteBlanks(kBodyBlanks);
  }
}

}  // namespace vellicor

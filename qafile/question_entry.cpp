/*
 * Collects one question from the keyboard into the entry buffers of the dialogue state and hands
 * over to the review. QuestionEntry leads to AnswerEntry through the returned Next; the correct
 * answer and the comments then follow as direct calls. Lines are kept in slots counted from 1, and
 * the count beside them, not the slots, says how many are valid. A count is raised before its line
 * is read and lowered again when a blank line ends the list.
 */
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/number_text.h"
#include "dialogue/screens.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr int kInputRow = 24;
// Columns 1 and 2 are left for the answer's label.
constexpr int kAnswerColumn = 3;
// The number prompt is 39 characters long, so typing starts after it with one column free.
constexpr int kNumberColumn = 41;

// The number typed for the correct answer, or nothing when it is too large to be held.
std::optional<float> TypedNumber(Console& console) {
  console.MoveCursor(kInputRow, kNumberColumn);
  return TryNumericValue(ReadLine(console));
}

// Stage 3: asks until a number that the file can hold is confirmed with "y".
void CorrectAnswer(Dialogue& dialogue) {
  Console& console = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  // A reference, so the loops below see the key that each new Prompt stores.
  const std::string& key = dialogue.state.last_key.key;
  while (true) {
    Say(console, " enter the number of the correct answer");
    const std::optional<float> number = TypedNumber(console);
    // Two separate limits: 1e39 is too large for a float, while 300 fits one but has no line in
    // the file.
    if (!number || !CorrectAnswerLineFor(*number)) {
      Say(console, " ");
      Say(console, " that number can not be stored please enter another");
      continue;
    }
    entry.CorrectAnswerNumber = *number;
    // Other keys repeat the question with the same number; only n goes back to typing one.
    do {
      Say(console, " ");
      console.WriteMessage(" the correct answer number is", false);
      console.WriteNumber(entry.CorrectAnswerNumber, true);
      Say(console, " is this correct Y or N");
      Prompt(dialogue);
    } while (key != "y" && key != "n");
    if (key == "y") break;
  }
  Say(console, " ");
  // Holds a value for certain: the loop is left only with a number that passed the same call
  // above.
  entry.CorrectAnswerLine = *CorrectAnswerLineFor(entry.CorrectAnswerNumber);
}

// Stage 4: up to 16 comment lines; an empty first line still leaves slot 1, "c>" alone.
Next CommentEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  Say(console, " enter up to 16 comment lines no more than 78 characters per line please");
  Say(console, " press enter on a blank line to finish entering comment lines");
  Say(console, " ");
  entry.CommentCount = 0;
  while (true) {
    entry.CommentCount += 1;
    const int c = static_cast<int>(entry.CommentCount);
    console.MoveCursor(kInputRow, 1);
    entry.CommentLines[c] = CutText(ReadLine(console));
    // Tested before the blank check, so an empty sixteenth line stays counted.
    if (c == kMaxCommentLines) break;
    if (entry.CommentLines[c].empty()) {
      if (c > 1) entry.CommentCount -= 1;
      break;
    }
  }
  // Done after the loop, because the blank check needs the text without its marker.
  entry.CommentLines[1] = FirstCommentLine(entry.CommentLines[1]);
  return {QuestionReview};
}

}  // namespace

Next QuestionEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  console.MoveCursor(25, 1);
  Say(console, " Enter a question no more than 78 characters per line please");
  Say(console, " and no more than 9 lines");
  Say(console, " press enter on a blank line to end question");
  Say(console, " ");
  entry.QuestionCount = 0;
  while (true) {
    entry.QuestionCount += 1;
    const int i = static_cast<int>(entry.QuestionCount);
    console.MoveCursor(kInputRow, 1);
    entry.QuestionLines[i] = CutText(ReadLine(console));
    // The ninth line counts even when it is empty.
    if (i == kMaxQuestionLines) {
      Say(console, " ");
      break;
    }
    if (entry.QuestionLines[i].empty()) {
      // A blank first line leaves a count of 0, so the record has no question lines, although slot
      // 1 still gets its marker below.
      entry.QuestionCount -= 1;
      break;
    }
  }
  entry.QuestionLines[1] = FirstQuestionLine(entry.QuestionLines[1]);
  return {AnswerEntry};
}

Next AnswerEntry(Dialogue& dialogue) {
  Console& console = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  Say(console, " enter up to 9 possible single line answers");
  Say(console, " no more than 77 characters per line please");
  Say(console, " press enter on a blank line to end entering answers");
  entry.AnswerCount = 0;
  while (true) {
    entry.AnswerCount += 1;
    const int k = static_cast<int>(entry.AnswerCount);
    console.WriteNumber(entry.AnswerCount, true);
    // Goes back to the row of the number just written, so the label replaces it.
    console.MoveCursor(kInputRow, 1);
    console.WriteScreenText(AnswerLabel(k));
    console.MoveCursor(kInputRow, kAnswerColumn);
    entry.AnswerLines[k] = AnswerLine(k, ReadLine(console));
    // The ninth answer counts even when it is empty.
    if (k == kMaxAnswers) {
      Say(console, " ");
      break;
    }
    // The stored line already carries its label, so only the text after it can be tested for
    // blank.
    if (TextOf(entry.AnswerLines[k]).empty()) {
      entry.AnswerCount -= 1;
      if (entry.AnswerCount >= kMinAnswers) break;
      Say(console, " you will want to have at least two answers");
      Say(console, " press any key to start entering the answers again");
      Prompt(dialogue);
      Say(console, " ");
      // Starting over sets the count back to 0, so answers typed so far are dropped and their
      // slots reused.
      return {AnswerEntry};
    }
  }
  CorrectAnswer(dialogue);
  return CommentEntry(dialogue);
}

}  // namespace vellicor

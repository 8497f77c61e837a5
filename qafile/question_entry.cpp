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
constexpr int kAnswerColumn = 3;
constexpr int kNumberColumn = 41;

// The number typed for the correct answer, or nothing when it is too large to be held.
std::optional<float> TypedNumber(Console& con) {
  con.MoveCursor(kInputRow, kNumberColumn);
  const std::string typed = ReadLine(con);
  try {
    return NumericValue(typed);
  } catch (const RunError& error) {
    if (error.code() != ErrorCode::kOverflow) throw;
    return std::nullopt;
  }
}

// Stage 3: asks until a number that the file can hold is confirmed with "y".
void CorrectAnswer(Dialogue& dialogue) {
  Console& con = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  const std::string& key = dialogue.state.last_key.key;
  while (true) {
    Say(con, " enter the number of the correct answer");
    const std::optional<float> number = TypedNumber(con);
    if (!number || !CorrectAnswerLineFor(*number)) {
      Say(con, " ");
      Say(con, " that number can not be stored please enter another");
      continue;
    }
    entry.CorrectAnswerNumber = *number;
    do {
      Say(con, " ");
      con.WriteMessage(" the correct answer number is", false);
      con.WriteNumber(entry.CorrectAnswerNumber, true);
      Say(con, " is this correct Y or N");
      Prompt(dialogue);
    } while (key != "y" && key != "n");
    if (key == "y") break;
  }
  Say(con, " ");
  entry.CorrectAnswerLine = *CorrectAnswerLineFor(entry.CorrectAnswerNumber);
}

// Stage 4: up to 16 comment lines; an empty first line still leaves slot 1, "c>" alone.
Next CommentEntry(Dialogue& dialogue) {
  Console& con = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  Say(con, " enter up to 16 comment lines no more than 78 characters per line please");
  Say(con, " press enter on a blank line to finish entering comment lines");
  Say(con, " ");
  entry.CommentCount = 0;
  while (true) {
    entry.CommentCount += 1;
    const int c = static_cast<int>(entry.CommentCount);
    con.MoveCursor(kInputRow, 1);
    entry.CommentLines[c] = CutText(ReadLine(con));
    if (c == kMaxCommentLines) break;
    if (entry.CommentLines[c].empty()) {
      if (c > 1) entry.CommentCount -= 1;
      break;
    }
  }
  entry.CommentLines[1] = FirstCommentLine(entry.CommentLines[1]);
  return {QuestionReview};
}

}  // namespace

Next QuestionEntry(Dialogue& dialogue) {
  Console& con = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  con.MoveCursor(25, 1);
  Say(con, " Enter a question no more than 78 characters per line please");
  Say(con, " and no more than 9 lines");
  Say(con, " press enter on a blank line to end question");
  Say(con, " ");
  entry.QuestionCount = 0;
  while (true) {
    entry.QuestionCount += 1;
    const int i = static_cast<int>(entry.QuestionCount);
    con.MoveCursor(kInputRow, 1);
    entry.QuestionLines[i] = CutText(ReadLine(con));
    // The ninth line counts even when it is empty.
    if (i == kMaxQuestionLines) {
      Say(con, " ");
      break;
    }
    if (entry.QuestionLines[i].empty()) {
      entry.QuestionCount -= 1;
      break;
    }
  }
  entry.QuestionLines[1] = FirstQuestionLine(entry.QuestionLines[1]);
  return {AnswerEntry};
}

Next AnswerEntry(Dialogue& dialogue) {
  Console& con = dialogue.console;
  EntryBuffers& entry = dialogue.state.entry;
  Say(con, " enter up to 9 possible single line answers");
  Say(con, " no more than 77 characters per line please");
  Say(con, " press enter on a blank line to end entering answers");
  entry.AnswerCount = 0;
  while (true) {
    entry.AnswerCount += 1;
    const int k = static_cast<int>(entry.AnswerCount);
    con.WriteNumber(entry.AnswerCount, true);
    con.MoveCursor(kInputRow, 1);
    con.WriteScreenText(AnswerLabel(k));
    con.MoveCursor(kInputRow, kAnswerColumn);
    entry.AnswerLines[k] = AnswerLine(k, ReadLine(con));
    // The ninth answer counts even when it is empty.
    if (k == kMaxAnswers) {
      Say(con, " ");
      break;
    }
    if (TextOf(entry.AnswerLines[k]).empty()) {
      entry.AnswerCount -= 1;
      if (entry.AnswerCount >= kMinAnswers) break;
      Say(con, " you will want to have at least two answers");
      Say(con, " press any key to start entering the answers again");
      Prompt(dialogue);
      Say(con, " ");
      return {AnswerEntry};
    }
  }
  CorrectAnswer(dialogue);
  return CommentEntry(dialogue);
}

}  // namespace vellicor

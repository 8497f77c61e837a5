/*
 * Shows a finished question entry, asks whether to keep it, and then offers the next step. Each
 * screen function returns the screen to run next, so control passes on by return value: the review
 * always leads to the menu, and the menu leads to question entry, to conversion or back to itself.
 * The screens share the dialogue state, where a prompt leaves its key in last_key for the caller
 * to test.
 */
#include <string>
#include <string_view>

#include "dialogue/screens.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr int kFileChannel = 2;

// Appends one question record at the end of the file.
void AppendRecord(Console& console, const std::string& file_name, const EntryBuffers& entry) {
  // The channel is open for this one record only. The lines go out together in a single write, so
  // the record is in the file only once the close has succeeded.
  console.OpenForAppend(kFileChannel, file_name);
  for (const std::string& line : RecordLines(entry)) console.WriteLine(kFileChannel, line);
  console.CloseFile(kFileChannel);
}

void ShowQuestion(Console& console, const EntryBuffers& entry) {
  Say(console, " question review");
  Say(console, " ");
  // Slot 1 is shown even for a question without lines: then it is a line of one blank.
  Say(console, std::string(" ").append(TextOf(entry.QuestionLines[1])));
  // Slot 1 is already on the screen, so a count of 0 or 1 adds nothing here.
  for (int i = 2; i <= static_cast<int>(entry.QuestionCount); ++i)
    Say(console, " " + entry.QuestionLines[i]);
  Say(console, " ");
  for (int k = 1; k <= static_cast<int>(entry.AnswerCount); ++k)
    Say(console, ShownAnswer(entry.AnswerLines[k]));
  Say(console, " ");
  Say(console, " the correct answer is number " + std::string(TextOf(entry.CorrectAnswerLine)));
  Say(console, " ");
  Say(console, " please check the question and answers to see if you will later");
  Say(console, " want to add them to the question and answer file");
  Say(console, " press any key to continue when you have finished");
}

void ShowComments(Console& console, const EntryBuffers& entry) {
  Say(console, " ");
  Say(console, " comment review");
  Say(console, " ");
  // The first slot alone decides: if it is empty, no later line is shown, whatever CommentCount
  // holds.
  if (TextOf(entry.CommentLines[1]).empty()) {
    Say(console, " there are no comment lines");
    return;
  }
  Say(console, std::string(" ").append(TextOf(entry.CommentLines[1])));
  for (int c = 2; c <= static_cast<int>(entry.CommentCount); ++c)
    Say(console, " " + entry.CommentLines[c]);
}

}  // namespace

Next QuestionReview(Dialogue& dialogue) {
  Console& console = dialogue.console;
  const EntryBuffers& entry = dialogue.state.entry;
  console.ClearScreen();
  ShowQuestion(console, entry);
  // The result is ignored, so a declined exit moves on to the comments like an ordinary key.
  Prompt(dialogue);
  ShowComments(console, entry);
  while (true) {
    Say(console, " ");
    Say(console, " Do you want to write the question, answers and comment lines to the");
    Say(console, " question and answer file Y or N");
    Say(console, " if you don't it will be deleted");
    // Declining the exit only says "stay": the question is asked again, and only a typed
    // "n" drops the question.
    if (Prompt(dialogue) == PromptEnd::kExitDeclined) continue;
    if (dialogue.state.last_key.key == "n") return {NextActionMenu};
    if (dialogue.state.last_key.key == "y") break;
  }
  // Writing comes before the message, so a save that fails is not reported as written.
  AppendRecord(console, dialogue.state.current_file_name, entry);
  Say(console, " ");
  Say(console, " the questions, answers and comment lines have been written to the " +
                   dialogue.state.current_file_name + " file");
  return {NextActionMenu};
}

Next NextActionMenu(Dialogue& dialogue) {
  Console& console = dialogue.console;
  Say(console, " ");
  Say(console, " a = add another question");
  Say(console, " c = convert this file so that it is ready to be used with the trivia game");
  Say(console, " e = exit program");
  Say(console, " r = run this program from the start");
  Say(console, " ");
  Say(console, " press the letter of your choice");
  // A declined exit needs no case here, as its "n" matches no choice below.
  Prompt(dialogue);
  const std::string& key = dialogue.state.last_key.key;
  if (key == "a") return {QuestionEntry};
  if (key == "c") {
    // The conversion takes its file from the saved-file list, so the current file goes there.
    dialogue.state.saved_files[1] = dialogue.state.current_file_name;
    // This number must name the slot filled just above, before the conversion screen runs.
    dialogue.state.chosen_file_number = 1;
    console.ClearScreen();
    return {ConvertForGame};
  }
  if (key == "e") ExitProgram(dialogue);
  if (key == "r") console.RestartProgram();
  // An unmatched key, such as "x", writes the whole menu again.
  return {NextActionMenu};
}

}  // namespace vellicor

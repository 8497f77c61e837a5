#include <string>
#include <string_view>

#include "dialogue/screens.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

void Say(Console& con, std::string_view text) { con.WriteMessage(text, true); }

void ShowQuestion(Console& con, const EntryBuffers& entry) {
  Say(con, " question review");
  Say(con, " ");
  // Slot 1 is shown even for a question without lines: then it is a line of one blank.
  Say(con, std::string(" ").append(TextOf(entry.QuestionLines[1])));
  for (int i = 2; i <= static_cast<int>(entry.QuestionCount); ++i)
    Say(con, " " + entry.QuestionLines[i]);
  Say(con, " ");
  for (int k = 1; k <= static_cast<int>(entry.AnswerCount); ++k)
    Say(con, ShownAnswer(entry.AnswerLines[k]));
  Say(con, " ");
  Say(con, " the correct answer is number " + std::string(TextOf(entry.CorrectAnswerLine)));
  Say(con, " ");
  Say(con, " please check the question and answers to see if you will later");
  Say(con, " want to add them to the question and answer file");
  Say(con, " press any key to continue when you have finished");
}

void ShowComments(Console& con, const EntryBuffers& entry) {
  Say(con, " ");
  Say(con, " comment review");
  Say(con, " ");
  if (TextOf(entry.CommentLines[1]).empty()) {
    Say(con, " there are no comment lines");
    return;
  }
  Say(con, std::string(" ").append(TextOf(entry.CommentLines[1])));
  for (int c = 2; c <= static_cast<int>(entry.CommentCount); ++c)
    Say(con, " " + entry.CommentLines[c]);
}

}  // namespace

Next QuestionReview(Run& run) {
  Console& con = run.console;
  const EntryBuffers& entry = run.state.entry;
  con.ClearScreen();
  ShowQuestion(con, entry);
  Prompt(run);
  ShowComments(con, entry);
  while (true) {
    Say(con, " ");
    Say(con, " Do you want to write the question, answers and comment lines to the");
    Say(con, " question and answer file Y or N");
    Say(con, " if you don't it will be deleted");
    // Declining the exit only says "stay": the question is asked again, and only a typed
    // "n" drops the question.
    if (Prompt(run) == PromptEnd::kExitDeclined) continue;
    if (run.state.last_key.key == "n") return {NextActionMenu};
    if (run.state.last_key.key == "y") break;
  }
  AppendRecord(con, run.state.current_file_name, entry);
  Say(con, " ");
  Say(con, " the questions, answers and comment lines have been written to the " +
               run.state.current_file_name + " file");
  return {NextActionMenu};
}

Next NextActionMenu(Run& run) {
  Console& con = run.console;
  Say(con, " ");
  Say(con, " a = add another question");
  Say(con, " c = convert this file so that it is ready to be used with the trivia game");
  Say(con, " e = exit program");
  Say(con, " r = run this program from the start");
  Say(con, " ");
  Say(con, " press the letter of your choice");
  Prompt(run);
  const std::string& key = run.state.last_key.key;
  if (key == "a") return {QuestionEntry};
  if (key == "c") {
    // The conversion takes its file from the saved-file list, so the current file goes there.
    run.state.saved_files[1] = run.state.current_file_name;
    run.state.chosen_file_number = 1;
    con.ClearScreen();
    return {ConvertForGame};
  }
  if (key == "e") ExitProgram(run);
  if (key == "r") con.RestartProgram();
  return {NextActionMenu};
}

}  // namespace vellicor

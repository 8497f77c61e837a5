/*
 * Replays a gathered question into the typing, stage by stage, and hands it on only when neither
 * reader nor typing found a problem.
 */
#include "banks/question.h"

namespace vellicor {

void BankQuestion::Clear(int first_line) {
  line = first_line;
  question_lines.clear();
  answers.clear();
  // Empty, on the question's first line: if no correct answer is stored later, the typing reports
  // that there.
  correct = BankText{"", first_line};
  comment_lines.clear();
  faulty = false;
}

void BankQuestion::AddLines(std::string_view text, int line, std::vector<BankText>& to) {
  ForEachTextLine(text, [&](std::string_view part) { to.push_back({std::string(part), line}); });
}

void TypeTexts(const BankQuestion& question, bool shuffle, QuestionTyping& typing) {
  typing.Begin(question.line, shuffle);
  for (const BankText& line : question.question_lines)
    typing.QuestionLine(line.text, line.line, line.column);
  for (const BankText& answer : question.answers)
    typing.Answer(answer.text, answer.line, answer.column);
  typing.Correct(question.correct.text, question.correct.line);
  for (const BankText& line : question.comment_lines)
    typing.CommentLine(line.text, line.line, line.column);
}

bool TypeQuestion(const BankQuestion& question, bool shuffle, QuestionTyping& typing,
                  BankHandler& handler) {
  TypeTexts(question, shuffle, typing);
  const EntryBuffers* typed = typing.Finish();
  if (!typed || question.faulty) return false;
  // `typed` points into the typing's own buffers, which its next question overwrites.
  handler.Question(*typed);
  return true;
}

}  // namespace vellicor

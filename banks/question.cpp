#include "banks/question.h"

#include <algorithm>

#include "banks/answer_order.h"

namespace vellicor {

namespace {

// The answer that the correct text names, counted from 0, when it names one plainly.
int NamedAnswer(std::string_view correct, std::size_t answers) {
  while (!correct.empty() && correct.front() == ' ') correct.remove_prefix(1);
  while (!correct.empty() && correct.back() == ' ') correct.remove_suffix(1);
  if (correct.size() != 1) return -1;
  const char c = correct[0];
  int k = -1;
  if (c >= '1' && c <= '9') k = c - '1';
  if (c >= 'A' && c <= 'I') k = c - 'A';
  if (c >= 'a' && c <= 'i') k = c - 'a';
  return k < static_cast<int>(answers) ? k : -1;
}

}  // namespace

void BankQuestion::Clear(int first_line) {
  line = first_line;
  question_lines.clear();
  answers.clear();
  correct = BankText{"", first_line};
  comment_lines.clear();
  faulty = false;
}

void BankQuestion::AddLines(std::string_view text, int line, std::vector<BankText>& to) {
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    to.push_back({std::string(text.substr(0, end)), line});
    if (end == std::string_view::npos) return;
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
}

void TypeTexts(const BankQuestion& question, bool shuffle, QuestionTyping& typing) {
  typing.Begin(question.line);
  for (const BankText& line : question.question_lines)
    typing.QuestionLine(line.text, line.line, line.column);
  // Empty answers at the end (the columns of a CSV row that it leaves empty) end the
  // answers and keep their places; an empty answer before another keeps the order given.
  std::size_t given = question.answers.size();
  while (given > 0 && question.answers[given - 1].text.empty()) --given;
  const int named = NamedAnswer(question.correct.text, given);
  const bool any_empty = std::any_of(question.answers.begin(), question.answers.begin() + given,
                                     [](const BankText& answer) { return answer.text.empty(); });
  if (shuffle && named >= 0 && !any_empty) {
    std::vector<std::string_view> lines, answers;
    for (const BankText& line : question.question_lines) lines.push_back(line.text);
    for (std::size_t k = 0; k < given; ++k) answers.push_back(question.answers[k].text);
    const std::vector<int> order = StableAnswerOrder(lines, answers);
    int correct = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
      const BankText& answer = question.answers[order[place]];
      typing.Answer(answer.text, answer.line, answer.column);
      if (order[place] == named) correct = static_cast<int>(place) + 1;
    }
    for (std::size_t k = given; k < question.answers.size(); ++k)
      typing.Answer(question.answers[k].text, question.answers[k].line, question.answers[k].column);
    typing.Correct(std::to_string(correct), question.correct.line);
  } else {
    // A correct answer that names none plainly is left for the typing to judge.
    for (const BankText& answer : question.answers)
      typing.Answer(answer.text, answer.line, answer.column);
    typing.Correct(question.correct.text, question.correct.line);
  }
  for (const BankText& line : question.comment_lines)
    typing.CommentLine(line.text, line.line, line.column);
}

bool TypeQuestion(const BankQuestion& question, bool shuffle, QuestionTyping& typing,
                  BankHandler& handler) {
  TypeTexts(question, shuffle, typing);
  const EntryBuffers* typed = typing.Finish();
  if (!typed || question.faulty) return false;
  handler.Question(*typed);
  return true;
}

}  // namespace vellicor

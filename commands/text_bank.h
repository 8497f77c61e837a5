#pragma once

// The plain-text quiz form, read in one pass: each question on the lines before its first
// answer, the answers lettered "A." or "A)", then "ANSWER: X"; a blank line between questions.

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/ordered_typing.h"
#include "commands/question_typing.h"

namespace vellicor {

class TextBankReader {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  explicit TextBankReader(BankHandler& handler, bool shuffle = false)
      : handler_(handler), typing_(handler, shuffle) {}
  void Feed(std::string_view bytes);
  void Finish();

 private:
  enum class Part { kBetween, kQuestion, kAnswers, kAfterCorrect };
  void TakeLine(std::string_view line);
  void EndQuestion();

  BankHandler& handler_;
  OrderedTyping typing_;
  Part part_ = Part::kBetween;
  char next_letter_ = 'A';
  std::string line_;
  bool line_too_long_ = false;
  int line_number_ = 1;
};

// The marker that begins the line of the correct answer.
inline constexpr std::string_view kCorrectMarker = "ANSWER:";

// How the text form reads a line: blank (blanks and tabs only, which part questions), an
// answer ("A." or "A)": its letter, else '\0'), or the line of the correct answer (its
// marker in either case).
bool IsBlankLine(std::string_view line);
char AnswerLetterOf(std::string_view line);
bool IsCorrectLine(std::string_view line);

}  // namespace vellicor

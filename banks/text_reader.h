#pragma once

// The plain-text quiz form, read in one pass: each question on the lines before its first
// answer, the answers lettered "A." or "A)" (or "a." or "a)", after blanks if need be), then
// "ANSWER: X", which ends the question; blank lines between questions as the author likes.
// Lines end at LF, CR LF or CR alone; the blanks and tabs that end a line are no text.

#include <cstddef>
#include <string>
#include <string_view>

#include "banks/question_typing.h"

namespace vellicor {

class TextBankReader {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  TextBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false)
      : handler_(handler), typing_(handler, rules, nullptr), shuffle_(shuffle) {}
  // The texts' punctuation made plain, their replacements not counted.
  explicit TextBankReader(BankHandler& handler, bool shuffle = false)
      : TextBankReader(handler, TypingRules{}, shuffle) {}
  void Feed(std::string_view bytes);
  void Finish();

 private:
  enum class Part { kBetween, kQuestion, kAnswers, kAfterCorrect };
  void EndLine();
  void TakeLine(std::string_view line);
  void EndQuestion();

  BankHandler& handler_;
  QuestionTyping typing_;
  bool shuffle_;
  Part part_ = Part::kBetween;
  char next_letter_ = 'A';
  std::string line_;
  bool line_too_long_ = false;
  bool carriage_return_ = false;  // a LF next goes with it
  int line_number_ = 1;
};

// The marker that begins the line of the correct answer.
inline constexpr std::string_view kCorrectMarker = "ANSWER:";

// How the text form reads a line: blank (blanks and tabs only), an answer ("A." or "A)" in
// either case, after blanks or tabs: its letter in upper case, else '\0'; `text_at`: where
// its text begins, behind the one blank after the marker), or the line of the correct answer
// (its marker in either case, after blanks or tabs).
bool IsBlankLine(std::string_view line);
char AnswerLetterOf(std::string_view line, std::size_t* text_at = nullptr);
bool IsCorrectLine(std::string_view line);

}  // namespace vellicor

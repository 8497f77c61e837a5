#pragma once

// A bank in GIFT, the plain-text form of learning systems: questions parted by blank lines,
// each its text and its answers in braces. Multiple-choice and true/false questions are taken;
// every other kind is a problem at its line.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banks/question.h"
#include "banks/question_typing.h"

namespace vellicor {

// The characters that GIFT reads as markup unless a backslash comes before them.
inline constexpr std::string_view kGiftEscaped = "~=#{}:\\";

class GiftBankReader {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  GiftBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false)
      : handler_(handler), typing_(handler, rules), shuffle_(shuffle) {}
  // The texts' punctuation made plain, their replacements not counted.
  explicit GiftBankReader(BankHandler& handler, bool shuffle = false)
      : GiftBankReader(handler, TypingRules{}, shuffle) {}
  void Feed(std::string_view bytes);
  void Finish();

  // How many wrong answers' feedback was left out: the game shows no feedback per answer.
  int left_out_feedback() const { return left_out_feedback_; }

 private:
  void TakeLine(std::string_view line);
  void EndQuestion();
  void ReadQuestion(std::string_view text);
  // The answers in braces, from `open` to `close` of the question's text.
  bool ReadAnswers(std::string_view text, std::size_t open, std::size_t close);
  bool ReadChoices(std::string_view text, std::size_t from, std::size_t to);
  void ReadTrueFalse(std::string_view text, std::size_t from, std::size_t to, bool right);
  // The texts of a question given as [html] made plain; false after refusing it.
  bool MakePlain();
  bool MakePlain(std::vector<BankText>& texts, bool one_line);
  void Refuse(std::size_t at, const std::string& message);
  int LineAt(std::size_t at) const;

  BankHandler& handler_;
  QuestionTyping typing_;
  bool shuffle_;
  int left_out_feedback_ = 0;
  std::string line_;
  bool line_too_long_ = false;
  int line_number_ = 1;
  // The question's text, its escapes turned into marks, and where each bank line begins in it.
  std::string text_;
  std::vector<std::pair<std::size_t, int>> line_starts_;
  bool text_too_long_ = false;
  BankQuestion question_;
  // The general feedback, which comes first among the comment lines.
  std::vector<BankText> general_;
};

}  // namespace vellicor

#pragma once

// The typing of a reader that hands its texts on one by one, with the answers put in their
// stable order when asked: the question is then gathered whole and typed at its end.

#include <cstddef>
#include <string_view>

#include "banks/question.h"
#include "banks/question_typing.h"

namespace vellicor {

class OrderedTyping {
 public:
  OrderedTyping(BankProblems& problems, const TypingRules& rules, const BankColumns* columns,
                bool shuffle)
      : typing_(problems, rules, columns), shuffle_(shuffle) {}

  void Begin(int line);
  // Each text with its bank line and the column of its first byte there.
  void QuestionLine(std::string_view utf8, int line, int column);
  void Answer(std::string_view utf8, int line, int column);
  void Correct(std::string_view text, int line);
  void CommentLine(std::string_view utf8, int line, int column);
  const EntryBuffers* Finish();

 private:
  // Whether the call goes to the typing at once: when not shuffling, or once a stage is
  // given more than a question holds, which is a problem in any order, at the line of the
  // text too many, and must not make the gathered question grow.
  bool Direct(std::size_t gathered, int most, std::string_view text);

  QuestionTyping typing_;
  bool shuffle_;
  bool gathering_ = false;
  BankQuestion question_;
};

}  // namespace vellicor

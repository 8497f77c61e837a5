#pragma once

// One question of a bank, typed as the screens take it: its texts come in order, each with
// the bank line it stands on, and the stages end as they end on the screen (an empty line
// ends them; a ninth question line, a ninth answer and a sixteenth comment line count even
// when empty). What the screens would cut or refuse is a problem here instead.

#include <string>
#include <string_view>

#include "qafile/entry_buffers.h"

namespace vellicor {

class BankProblems {
 public:
  virtual ~BankProblems() = default;
  virtual void Problem(int line, const std::string& message) = 0;
};

// What a reader of a bank hands on: each question that came whole, and every problem.
class BankHandler : public BankProblems {
 public:
  virtual void Question(const EntryBuffers& question) = 0;
};

class QuestionTyping {
 public:
  explicit QuestionTyping(BankProblems& problems) : problems_(problems) {}

  void Begin(int line);
  void QuestionLine(std::string_view utf8, int line);
  void Answer(std::string_view utf8, int line);
  // The correct answer as a number (read as the screens read it) or a letter A to I.
  void Correct(std::string_view text, int line);
  void CommentLine(std::string_view utf8, int line);
  // The question's lines as the screens write them, or nothing after a problem.
  const EntryBuffers* Finish();

 private:
  struct Stage {
    int count = 0;
    bool ended = false;
  };
  // Appends the text to `slot` as file characters; false after reporting a problem.
  bool Type(std::string_view utf8, int line, std::size_t limit, std::string_view what,
            std::string& slot);
  void Report(int line, const std::string& message);

  BankProblems& problems_;
  EntryBuffers entry_;
  int line_ = 0;
  bool faulty_ = false;
  Stage question_, answers_, comments_;
  std::string correct_;
  int correct_line_ = 0;
};

}  // namespace vellicor

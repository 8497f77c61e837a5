#pragma once

// The question file written in the plain-text quiz form that text_reader.h reads: the question's
// lines, its answers lettered "A." on, the "ANSWER: X" line, a blank line between questions.
// The form has no comments: they are left out and counted.

#include <string>

#include "banks/question_typing.h"
#include "qafile/entry_buffers.h"

namespace vellicor {

class TextBankWriter {
 public:
  // Appends the question. A line that the form would read back as another, or without the
  // blanks that end it, is a problem at its line of the file, counted from `first_line`.
  void AppendQuestion(const EntryBuffers& question, int first_line, BankProblems& problems,
                      std::string& out);
  int comments_left_out() const { return comments_left_out_; }

 private:
  int records_ = 0;
  int comments_left_out_ = 0;
};

}  // namespace vellicor

#pragma once

// A bank in JSON, as scripts write it: an array of objects
//   {"question": "...", "answers": ["...", ...], "correct": 2, "comment": "..."}
// where a line break in the question or the comment begins another line of it, and "correct"
// is a number 1 to 9 or a letter A to I, as in CSV. Its problems carry the line on which the
// question's object begins.

#include <memory>
#include <string_view>

#include "commands/question_typing.h"

namespace vellicor {

class JsonBankReader {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  explicit JsonBankReader(BankHandler& handler, bool shuffle = false);
  ~JsonBankReader();
  void Feed(std::string_view bytes);
  void Finish();

 private:
  class Events;
  std::unique_ptr<Events> events_;
};

}  // namespace vellicor

#pragma once

// The answer of the Open Trivia Database's API, {"response_code": 0, "results": [...]}, or its
// "results" array alone: each result a multiple-choice or true/false ("boolean") question,
// in any of the three encodings the API offers, told apart by the texts themselves. The
// answers are always put in their stable order, since the right one comes apart from the
// others; true/false questions keep True then False.

#include <memory>
#include <string>
#include <string_view>

#include "commands/question_typing.h"

namespace vellicor {

class OpenTdbBankReader {
 public:
  explicit OpenTdbBankReader(BankHandler& handler);
  ~OpenTdbBankReader();
  void Feed(std::string_view bytes);
  void Finish();

 private:
  class Events;
  std::unique_ptr<Events> events_;
};

// What a response code other than 0 means.
std::string ResponseCodeProblem(std::string_view code);

}  // namespace vellicor

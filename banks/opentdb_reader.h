#pragma once

// The answer of the Open Trivia Database's API, {"response_code": 0, "results": [...]}, or its
// "results" array alone: each result a multiple-choice or true/false ("boolean") question,
// in any of the encodings the API offers, told apart by the texts themselves. The
// answers are always put in their stable order, since the right one comes apart from the
// others; true/false questions keep True then False.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "banks/json_form.h"
#include "banks/opentdb_encoding.h"
#include "banks/question.h"
#include "banks/question_typing.h"

namespace vellicor {

class JsonBankParser;

// What the form makes of the API's answer and of each result.
class OpenTdbForm : public JsonForm {
 public:
  OpenTdbForm(BankHandler& handler, const TypingRules& rules)
      : handler_(handler), numbered_(handler, MemberOfPart), typing_(numbered_, rules) {
    numbered_.Typing(typing_);
  }
  bool TakeOuterObject() override { return true; }
  void OuterMember(const JsonMember& member, int line) override;
  void Object(const JsonObject& object) override;

 private:
  static PartMember MemberOfPart(TypedPart part);
  const JsonMember* Text(const JsonObject& object, std::string_view name);

  BankHandler& handler_;
  NumberedProblems numbered_;
  QuestionTyping typing_;
  bool other_form_told_ = false;
  // The texts that tell the encoding, kept for the next result, and the bank's encoding.
  std::vector<std::string_view> texts_;
  OpenTdbBankEncoding encoding_;
  // The decoded texts of a result (its type, question, right and wrong answers), their storage
  // kept for the next; the wrong answers as the question takes them.
  std::vector<std::string> decoded_;
  std::vector<std::string_view> wrong_;
};

class OpenTdbBankReader {
 public:
  OpenTdbBankReader(BankHandler& handler, const TypingRules& rules);
  // The texts' punctuation made plain, their replacements not counted.
  explicit OpenTdbBankReader(BankHandler& handler) : OpenTdbBankReader(handler, TypingRules{}) {}
  ~OpenTdbBankReader();
  void Feed(std::string_view bytes);
  void Finish();

 private:
  OpenTdbForm form_;
  std::unique_ptr<JsonBankParser> parser_;
};

// What a response code other than 0 means.
std::string ResponseCodeProblem(std::string_view code);

}  // namespace vellicor

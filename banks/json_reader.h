#pragma once

// A bank in JSON, as scripts write it: an array of objects
//   {"question": "...", "answers": ["...", ...], "correct": 2, "comment": "..."}
// where a line break in the question or the comment begins another line of it, and "correct"
// is a number 1 to 9 or a letter A to I, as in CSV; the members' names are taken in any case.
// Each problem is told at the line of the value it is about, with the question's number
// among the bank's and the member.

#include <memory>
#include <string>
#include <string_view>

#include "banks/json_form.h"
#include "banks/question.h"
#include "banks/question_typing.h"

namespace vellicor {

class JsonBankParser;

// What the form makes of each question object. With `shuffle` each question's answers are
// put in their stable order.
class JsonScriptsForm : public JsonForm {
 public:
  JsonScriptsForm(BankHandler& handler, const TypingRules& rules, bool shuffle)
      : handler_(handler),
        numbered_(handler, MemberOfPart),
        typing_(numbered_, rules),
        shuffle_(shuffle) {
    numbered_.Typing(typing_);
  }
  bool TakeOuterObject() override { return false; }
  void OuterMember(const JsonMember&, int) override {}
  void Object(const JsonObject& object) override;

 private:
  static PartMember MemberOfPart(TypedPart part);
  void Refuse(int line, const std::string& message);
  // The member's value taken into the question; false after refusing it.
  bool Take(const JsonMember& member);

  BankHandler& handler_;
  NumberedProblems numbered_;
  QuestionTyping typing_;
  bool shuffle_;
  BankQuestion question_;
  bool other_form_told_ = false;
};

class JsonBankReader {
 public:
  JsonBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false);
  // The texts' punctuation made plain, their replacements not counted.
  explicit JsonBankReader(BankHandler& handler, bool shuffle = false)
      : JsonBankReader(handler, TypingRules{}, shuffle) {}
  ~JsonBankReader();
  void Feed(std::string_view bytes);
  void Finish();

 private:
  JsonScriptsForm form_;
  std::unique_ptr<JsonBankParser> parser_;
};

}  // namespace vellicor

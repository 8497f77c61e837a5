#pragma once

// A JSON bank of either form, told apart by what it holds: the Open Trivia Database's when it
// is the API's answer object or its first question has the database's members ("type",
// "correct_answer", "incorrect_answers"); the form for scripts otherwise. The first question
// decides for the whole bank.

#include <memory>
#include <string_view>

#include "banks/json_reader.h"
#include "banks/opentdb_reader.h"

namespace vellicor {

class AnyJsonBankReader {
 public:
  // `shuffle` is for the form for scripts; the database's answers are always put in order.
  AnyJsonBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false);
  // The texts' punctuation made plain, their replacements not counted.
  explicit AnyJsonBankReader(BankHandler& handler, bool shuffle = false)
      : AnyJsonBankReader(handler, TypingRules{}, shuffle) {}
  ~AnyJsonBankReader();
  void Feed(std::string_view bytes);
  void Finish();

 private:
  class Form : public JsonForm {
   public:
    Form(BankHandler& handler, const TypingRules& rules, bool shuffle)
        : scripts_(handler, rules, shuffle), database_(handler, rules) {}
    bool TakeOuterObject() override;
    void OuterMember(const JsonMember& member, int line) override;
    void Object(const JsonObject& object) override;

   private:
    JsonScriptsForm scripts_;
    OpenTdbForm database_;
    JsonForm* chosen_ = nullptr;
  };

  Form form_;
  std::unique_ptr<JsonBankParser> parser_;
};

}  // namespace vellicor

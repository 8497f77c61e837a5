/*
 * Feeds a JSON bank through one parser into whichever of two forms is chosen at its outer object
 * or first question, a choice that then holds to the end.
 */
#include "banks/any_json_reader.h"

#include "banks/json_events.h"

namespace vellicor {

bool AnyJsonBankReader::Form::TakeOuterObject() {
  if (!chosen_) chosen_ = &database_;
  return chosen_->TakeOuterObject();
}

// Uses chosen_ unchecked, so TakeOuterObject must have run first.
void AnyJsonBankReader::Form::OuterMember(const JsonMember& member, int line) {
  chosen_->OuterMember(member, line);
}

void AnyJsonBankReader::Form::Object(const JsonObject& object) {
  if (!chosen_) {
    const bool database =
        object.Find("type") || object.Find("correct_answer") || object.Find("incorrect_answers");
    // The cast gives both branches one type, as pointers to two different derived classes have no
    // common one.
    chosen_ = database ? static_cast<JsonForm*>(&database_) : &scripts_;
  }
  chosen_->Object(object);
}

AnyJsonBankReader::AnyJsonBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle)
    : form_(handler, rules, shuffle), parser_(std::make_unique<JsonBankParser>(handler, form_)) {}
AnyJsonBankReader::~AnyJsonBankReader() = default;
void AnyJsonBankReader::Feed(std::string_view bytes) { parser_->Feed(bytes); }
void AnyJsonBankReader::Finish() { parser_->Finish(); }

}  // namespace vellicor

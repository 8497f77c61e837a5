#include "banks/json_reader.h"

#include "banks/json_events.h"

namespace vellicor {

void JsonScriptsForm::Refuse(int line, const std::string& message) {
  question_.faulty = true;
  handler_.Problem(line, message);
}

void JsonScriptsForm::Object(const JsonObject& object) {
  handler_.QuestionBegins(object.line);
  question_.Clear(object.line);
  const int line = object.line;
  for (const JsonMember& member : object.Members()) {
    using Kind = JsonMember::Kind;
    if (object.Find(member.name) != &member) {
      Refuse(line, "the member \"" + member.name + "\" given twice");
      continue;
    }
    if (member.name == "question" || member.name == "comment") {
      if (member.kind != Kind::kString) {
        Refuse(line, "\"" + member.name + "\" is a string");
        continue;
      }
      BankQuestion::AddLines(
          member.text, line,
          member.name == "question" ? question_.question_lines : question_.comment_lines);
    } else if (member.name == "answers") {
      if (member.kind != Kind::kStrings) {
        Refuse(line, "\"answers\" is an array of strings");
        continue;
      }
      for (const std::string& answer : member.items) {
        if (answer.find('\n') != std::string::npos) {
          Refuse(line, "an answer has one line");
          question_.answers.push_back({"?", line});
        } else {
          question_.answers.push_back({answer, line});
        }
      }
    } else if (member.name == "correct") {
      if (member.kind != Kind::kNumber && member.kind != Kind::kString) {
        Refuse(line, "\"correct\" is a number 1 to 9 or a letter A to I");
        continue;
      }
      question_.correct = {member.text, line};
    } else {
      Refuse(line, "unknown member \"" + member.name + "\"");
    }
  }
  TypeQuestion(question_, shuffle_, typing_, handler_);
}

JsonBankReader::JsonBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle)
    : form_(handler, rules, shuffle), parser_(std::make_unique<JsonBankParser>(handler, form_)) {}
JsonBankReader::~JsonBankReader() = default;
void JsonBankReader::Feed(std::string_view bytes) { parser_->Feed(bytes); }
void JsonBankReader::Finish() { parser_->Finish(); }

}  // namespace vellicor

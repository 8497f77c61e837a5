/*
 * Makes bank questions from JSON objects with the members question, answers, correct and comment.
 * JsonBankReader passes its bytes to a parser that was given the form. For an object, the form's
 * Object clears its single BankQuestion, lets Take fill it member by member, and hands it to
 * TypeQuestion only if every member was taken. Refuse marks that question faulty and tells the
 * problem.
 */
#include "banks/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "banks/json_events.h"
#include "console/ascii_case.h"

namespace vellicor {

// Names the member that a problem found by the typing is about; a part with no member of its own
// is told as the question.
PartMember JsonScriptsForm::MemberOfPart(TypedPart part) {
  switch (part.kind) {
    case TypedPart::Kind::kAnswer:
      return {"answers", part.number};
    case TypedPart::Kind::kAnswers:
      return {"answers"};
    case TypedPart::Kind::kCorrect:
      return {"correct"};
    case TypedPart::Kind::kComment:
      return {"comment"};
    case TypedPart::Kind::kQuestion:
    case TypedPart::Kind::kNone:
      break;
  }
  return {"question"};
}

void JsonScriptsForm::Refuse(int line, const std::string& message) {
  // The mark is needed besides Take's result: an answer with a line break is refused here while
  // Take still returns true.
  question_.faulty = true;
  handler_.Problem(line, message);
}

namespace {

// The members that only the database's form has.
bool IsDatabaseMember(std::string_view name) {
  return EqualsIgnoringCase(name, "type") || EqualsIgnoringCase(name, "correct_answer") ||
         EqualsIgnoringCase(name, "incorrect_answers");
}

// A number that is whole, as the text of that number; nothing for another.
std::optional<std::string> WholeNumber(const std::string& text) {
  // Text without a point or an exponent is given back unchanged, however large; its range is not
  // judged here.
  if (text.find_first_of(".eE") == std::string::npos) return text;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // `2.0` gives "2" and `2.5` nothing. The limit also keeps the cast below in range and stops an
  // overflow such as 1e999, whose infinity equals its own floor.
  if (*end != '\0' || value != std::floor(value) || std::fabs(value) > 1e9) return std::nullopt;
  return std::to_string(static_cast<long long>(value));
}

}  // namespace

bool JsonScriptsForm::Take(const JsonMember& member) {
  using Kind = JsonMember::Kind;
  const int line = member.place.line;
  const int column = member.place.column + 1;  // after the opening quote
  const std::string& name = member.name;
  if (EqualsIgnoringCase(name, "question") || EqualsIgnoringCase(name, "comment")) {
    const bool question = EqualsIgnoringCase(name, "question");
    if (member.kind != Kind::kString) {
      Refuse(line, numbered_.Prefix() + "\"" + name + "\" is a string");
      return false;
    }
    std::vector<BankText>& lines = question ? question_.question_lines : question_.comment_lines;
    // Only the first line added begins right after the opening quote, so only that one gets the
    // column. A value that adds no line must not touch an earlier one.
    const std::size_t first = lines.size();
    BankQuestion::AddLines(member.text, line, lines);
    if (first < lines.size()) lines[first].column = column;
    return true;
  }
  if (EqualsIgnoringCase(name, "answers")) {
    if (member.kind != Kind::kStrings) {
      Refuse(line, numbered_.Prefix() + "\"answers\" is an array of strings");
      return false;
    }
    for (std::size_t k = 0; k < member.items.size(); ++k) {
      const JsonPlace place = member.item_places[k];
      if (member.items[k].find_first_of("\r\n") != std::string::npos) {
        Refuse(place.line, numbered_.Prefix(MemberLabel("answers", static_cast<int>(k + 1))) +
                               "an answer has one line");
        // The placeholder keeps the later answers at their numbers, so "correct" and any further
        // problem still point at the right one.
        question_.answers.push_back({"?", place.line});
      } else {
        question_.answers.push_back({member.items[k], place.line, place.column + 1});
      }
    }
    return true;
  }
  if (EqualsIgnoringCase(name, "correct")) {
    std::optional<std::string> correct = member.text;
    if (member.kind == Kind::kNumber) correct = WholeNumber(member.text);
    if ((member.kind != Kind::kNumber && member.kind != Kind::kString) || !correct) {
      Refuse(line, numbered_.Prefix() + "\"correct\" is a whole number 1 to 9 or a letter A to I");
      return false;
    }
    question_.correct = {*correct, line};
    return true;
  }
  // The hint is given once per reader, as the flag is not reset between questions; later members
  // of that form get the plain message below.
  if (IsDatabaseMember(name) && !other_form_told_) {
    other_form_told_ = true;
    Refuse(line, numbered_.Prefix() + "unknown member \"" + name +
                     "\": this looks like the Open Trivia Database's form: give --from opentdb");
    return false;
  }
  Refuse(line, numbered_.Prefix() + "unknown member \"" + name + "\"");
  return false;
}

void JsonScriptsForm::Object(const JsonObject& object) {
  // The new question must be begun, cleared and numbered before its members are looked at, because
  // Refuse marks question_ and the messages take their prefix from numbered_.
  handler_.QuestionBegins(object.line);
  question_.Clear(object.line);
  numbered_.Number(object.number);
  bool taken = true;
  for (const JsonMember& member : object.Members()) {
    // Compared by address: if Find gives another member for this name, this one is a repeat. It is
    // skipped, so it cannot add to what the first one gave.
    if (object.Find(member.name) != &member) {
      Refuse(member.place.line,
             numbered_.Prefix() + "the member \"" + member.name + "\" given twice");
      taken = false;
      continue;
    }
    // Take stands on the left so that it runs even after an earlier refusal, and one pass tells
    // the problems of all members.
    taken = Take(member) && taken;
  }
  // A member of the wrong kind leaves nothing for the typing to judge that it would not
  // judge wrongly.
  if (!taken) return;
  TypeQuestion(question_, shuffle_, typing_, handler_);
}

// The parser is given form_, so the order of the two members matters: form_ is built first and
// destroyed last.
JsonBankReader::JsonBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle)
    : form_(handler, rules, shuffle), parser_(std::make_unique<JsonBankParser>(handler, form_)) {}
// Defined here because the header only declares JsonBankParser, and unique_ptr needs the complete
// type to delete it.
JsonBankReader::~JsonBankReader() = default;
void JsonBankReader::Feed(std::string_view bytes) { parser_->Feed(bytes); }
void JsonBankReader::Finish() { parser_->Finish(); }

}  // namespace vellicor

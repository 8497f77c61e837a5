#pragma once

// The events of a JSON bank gathered into one object per question, for the forms of JSON
// banks: an array of question objects, or an object whose "results" member is that array.

#include <string>
#include <string_view>
#include <vector>

#include "banks/json_form.h"
#include "banks/json_parser.h"
#include "banks/question_typing.h"

namespace vellicor {

class JsonBankEvents : public JsonEvents {
 public:
  JsonBankEvents(BankProblems& problems, JsonForm& form) : problems_(problems), form_(form) {}

  void StartObject(JsonPlace place) override;
  void Key(std::string_view name, JsonPlace place) override;
  void EndObject() override;
  void StartArray(JsonPlace place) override;
  void EndArray() override;
  void String(std::string_view text, JsonPlace place) override {
    Value(JsonMember::Kind::kString, text, place);
  }
  void Number(std::string_view text, JsonPlace place) override {
    Value(JsonMember::Kind::kNumber, text, place);
  }
  void Literal(std::string_view, JsonPlace place) override {
    Value(JsonMember::Kind::kOther, "", place);
  }
  void Fault(const std::string& message, JsonPlace place) override;
  // The text has ended: a fault now is no member's.
  void Finishing() { finished_ = true; }

 private:
  // Where the events stand: what holds the next value.
  enum class Place { kTop, kOuter, kQuestions, kQuestion, kList, kDone };
  void Problem(JsonPlace place, const std::string& message);
  // Takes a value where it stands; a member of a question is kept while there is room.
  void Value(JsonMember::Kind kind, std::string_view text, JsonPlace place);
  // Enters a value that is skipped whole (a nested object or array): its events are counted
  // off until it ends.
  void Skip() { ++skipping_; }
  void EndSkipped();

  BankProblems& problems_;
  JsonForm& form_;
  std::vector<Place> places_{Place::kTop};
  int skipping_ = 0;
  std::string key_;
  JsonMember member_;  // the member of the object around the questions being read
  JsonObject object_;
  int questions_ = 0;
  bool too_big_ = false;
  // From a question's member name to the end of its value, and the values so far of the list
  // being read: what a fault of the text there is told of.
  bool member_open_ = false;
  int list_values_ = 0;
  bool finished_ = false;
};

// A JSON bank read in one pass, fed in pieces, each question object handed to its form.
class JsonBankParser {
 public:
  JsonBankParser(BankProblems& problems, JsonForm& form);
  void Feed(std::string_view bytes) { parser_.Feed(bytes); }
  void Finish() {
    events_.Finishing();
    parser_.Finish();
  }

 private:
  JsonBankEvents events_;
  JsonPushParser parser_;
};

}  // namespace vellicor

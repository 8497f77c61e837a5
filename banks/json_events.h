#pragma once

// The events of a JSON bank gathered into one object per question, for the forms of JSON
// banks: an array of question objects, or an object whose "results" member is that array.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banks/json_form.h"
#include "banks/json_stream.h"
#include "banks/question_typing.h"

namespace vellicor {

class JsonBankEvents : public nlohmann::json_sax<nlohmann::json> {
 public:
  // `line` says where the parser stands when an event comes.
  JsonBankEvents(BankProblems& problems, JsonForm& form, std::function<int()> line)
      : problems_(problems), form_(form), line_(std::move(line)) {}

  bool null() override { return Value(JsonMember::Kind::kOther, ""); }
  bool boolean(bool) override { return Value(JsonMember::Kind::kOther, ""); }
  bool number_integer(std::int64_t value) override {
    return Value(JsonMember::Kind::kNumber, std::to_string(value));
  }
  bool number_unsigned(std::uint64_t value) override {
    return Value(JsonMember::Kind::kNumber, std::to_string(value));
  }
  bool number_float(double, const std::string& text) override {
    return Value(JsonMember::Kind::kNumber, text);
  }
  bool string(std::string& value) override { return Value(JsonMember::Kind::kString, value); }
  bool binary(nlohmann::json::binary_t&) override { return Value(JsonMember::Kind::kOther, ""); }
  bool start_object(std::size_t) override;
  bool key(std::string& name) override;
  bool end_object() override;
  bool start_array(std::size_t) override;
  bool end_array() override;
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override;

 private:
  void Problem(int line, const std::string& message) { problems_.Problem(line, message); }
  // Where the events stand: what holds the next value.
  enum class Place { kTop, kOuter, kQuestions, kQuestion, kList, kDone };
  // Takes a value where it stands; a member of a question is kept while there is room.
  bool Value(JsonMember::Kind kind, std::string_view text);
  // Enters a value that is skipped whole (a nested object or array): its events are counted
  // off until it ends.
  bool Skip();

  BankProblems& problems_;
  JsonForm& form_;
  std::function<int()> line_;
  std::vector<Place> places_{Place::kTop};
  int skipping_ = 0;
  std::string key_;
  JsonMember member_;  // the member of the object around the questions being read
  JsonObject object_;
  bool too_big_ = false;
};

// A JSON bank read in one pass, fed in pieces, each question object handed to its form.
class JsonBankParser {
 public:
  JsonBankParser(BankProblems& problems, JsonForm& form)
      : events_(problems, form, [this] { return stream_.line(); }) {}
  void Feed(std::string_view bytes) { stream_.Feed(bytes); }
  void Finish() { stream_.Finish(); }

 private:
  JsonBankEvents events_;
  JsonStream stream_{events_};
};

}  // namespace vellicor

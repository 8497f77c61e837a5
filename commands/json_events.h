#pragma once

// The events of a JSON bank gathered into one object per question, for the readers of the
// JSON forms: an array of question objects, or an object whose "results" member is that array.
// Each member of a question is kept as a string, a number, a list of strings or something
// else; what the object means is the reader's to say.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/question_typing.h"

namespace vellicor {

struct JsonMember {
  enum class Kind { kString, kNumber, kStrings, kOther };
  std::string name;
  Kind kind = Kind::kOther;
  std::string text;                // a string, or a number as written
  std::vector<std::string> items;  // a list of strings
};

// The members of one object, in their order; their storage is kept for the next object.
class JsonObject {
 public:
  int line = 0;

  std::span<const JsonMember> Members() const { return {slots_.data(), count_}; }
  std::size_t size() const { return count_; }
  const JsonMember* Find(std::string_view name) const;
  JsonMember& Add();
  JsonMember& Last() { return slots_[count_ - 1]; }
  void Clear() { count_ = 0; }

 private:
  std::vector<JsonMember> slots_;
  std::size_t count_ = 0;
};

class JsonBankEvents : public nlohmann::json_sax<nlohmann::json> {
 public:
  // `line` says where the parser stands when an event comes.
  JsonBankEvents(BankProblems& problems, std::function<int()> line)
      : problems_(problems), line_(std::move(line)) {}

  // A question object, whole.
  virtual void Object(const JsonObject& object) = 0;
  // A member of the object around the questions other than "results", and whether such an
  // object is taken at all.
  virtual void OuterMember(const JsonMember& member, int line) = 0;
  virtual bool TakesOuterObject() const = 0;
  // The end of the text, when the questions were all read.
  virtual void End() {}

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

 protected:
  void Problem(int line, const std::string& message) { problems_.Problem(line, message); }

 private:
  // Where the events stand: what holds the next value.
  enum class Place { kTop, kOuter, kQuestions, kQuestion, kList, kDone };
  // Takes a value where it stands; a member of a question is kept while there is room.
  bool Value(JsonMember::Kind kind, std::string_view text);
  // Enters a value that is skipped whole (a nested object or array): its events are counted
  // off until it ends.
  bool Skip();

  BankProblems& problems_;
  std::function<int()> line_;
  std::vector<Place> places_{Place::kTop};
  int skipping_ = 0;
  std::string key_;
  JsonMember member_;  // the member of the object around the questions being read
  JsonObject object_;
  bool too_big_ = false;
};

}  // namespace vellicor

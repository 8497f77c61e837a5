#pragma once

// One question object of a JSON bank as its events gave it, and what a form makes of such
// objects. Each member is kept as a string, a number, a list of strings or something else;
// what it means is the form's to say.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/json_parser.h"
#include "banks/question_typing.h"

namespace vellicor {

struct JsonMember {
  enum class Kind { kString, kNumber, kStrings, kOther };
  std::string name;
  Kind kind = Kind::kOther;
  std::string text;                // a string, or a number as written
  std::vector<std::string> items;  // a list of strings
  // Where the value begins, and each item of a list.
  JsonPlace place;
  std::vector<JsonPlace> item_places;
};

// The members of one object, in their order; their storage is kept for the next object.
class JsonObject {
 public:
  // The line of its {, and its number among the bank's questions, from 1.
  int line = 0;
  int number = 0;

  std::span<const JsonMember> Members() const { return {slots_.data(), count_}; }
  std::size_t size() const { return count_; }
  // The member of that name, its case ignored as in a CSV header.
  const JsonMember* Find(std::string_view name) const;
  JsonMember& Add();
  JsonMember& Last() { return slots_[count_ - 1]; }
  void Clear() { count_ = 0; }

 private:
  std::vector<JsonMember> slots_;
  std::size_t count_ = 0;
};

// The problems of one question of a JSON bank, each told with the question's number: in a
// bank of one line, the line alone names no question.
class NumberedProblems : public BankProblems {
 public:
  explicit NumberedProblems(BankProblems& problems) : problems_(problems) {}
  void Number(int number) { number_ = number; }
  // "question 17: " or, with a member, "question 17, answer 3: ".
  std::string Prefix(std::string_view member = {}) const;
  void Problem(int line, const std::string& message) override {
    problems_.Problem(line, Prefix() + message);
  }

 private:
  BankProblems& problems_;
  int number_ = 0;
};

class JsonForm {
 public:
  virtual ~JsonForm() = default;
  // Whether the bank may be an object around the questions ("results"), asked when it is.
  virtual bool TakeOuterObject() = 0;
  // A member of that object other than "results".
  virtual void OuterMember(const JsonMember& member, int line) = 0;
  // A question object, whole.
  virtual void Object(const JsonObject& object) = 0;
};

}  // namespace vellicor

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

// How a member of a question is named in a problem: "answer 3" for an item of a list (from 1),
// "\"comment\"" for the member itself (item 0).
std::string MemberLabel(std::string_view name, int item = 0);

// The member a part of a typed question comes from, and its item in a list.
struct PartMember {
  std::string_view name;
  int item = 0;
};
using PartMembers = PartMember (*)(TypedPart part);

// The problems of one question of a JSON bank, each told with the question's number and, for
// the typing's, the member it is about: in a bank of one line, the line alone names nothing.
class NumberedProblems : public BankProblems {
 public:
  NumberedProblems(BankProblems& problems, PartMembers members)
      : problems_(problems), members_(members) {}
  void Number(int number) { number_ = number; }
  // The typing whose problems come through here.
  void Typing(const QuestionTyping& typing) { typing_ = &typing; }
  // "question 17: " or, with a member, "question 17, answer 3: ".
  std::string Prefix(std::string_view member = {}) const;
  void Problem(int line, const std::string& message) override;

 private:
  BankProblems& problems_;
  PartMembers members_;
  const QuestionTyping* typing_ = nullptr;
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

/*
 * Looks up and stores the members of a question object and builds the prefixes that tell which
 * question and member a problem concerns.
 */
#include "banks/json_form.h"

#include "console/ascii_case.h"

namespace vellicor {

const JsonMember* JsonObject::Find(std::string_view name) const {
  // With a name given twice, the first member wins.
  for (const JsonMember& member : Members()) {
    if (EqualsIgnoringCase(member.name, name)) return &member;
  }
  return nullptr;
}

std::string MemberLabel(std::string_view name, int item) {
  std::string label;
  if (item == 0) {
    label.append("\"").append(name).append("\"");
  } else if (EqualsIgnoringCase(name, "answers")) {
    label.append("answer ").append(std::to_string(item));
  } else if (EqualsIgnoringCase(name, "incorrect_answers")) {
    label.append("incorrect answer ").append(std::to_string(item));
  } else {
    label.append("\"").append(name).append("\" item ").append(std::to_string(item));
  }
  return label;
}

void NumberedProblems::Problem(int line, const std::string& message) {
  const TypedPart part = typing_ ? typing_->Typing() : TypedPart{};
  // When no part is being typed, only the question is named, as in "question 17: "; otherwise
  // members_ turns the part into a name and item for the label.
  if (part.kind == TypedPart::Kind::kNone) return problems_.Problem(line, Prefix() + message);
  const PartMember member = members_(part);
  problems_.Problem(line, Prefix(MemberLabel(member.name, member.item)) + message);
}

std::string NumberedProblems::Prefix(std::string_view member) const {
  std::string prefix = "question " + std::to_string(number_);
  if (!member.empty()) prefix.append(", ").append(member);
  return prefix + ": ";
}

JsonMember& JsonObject::Add() {
  // A slot left from an earlier object is reused; its name and place keep their old values until
  // the caller sets them.
  if (count_ == slots_.size()) slots_.emplace_back();
  JsonMember& member = slots_[count_++];
  member.kind = JsonMember::Kind::kOther;
  member.text.clear();
  member.items.clear();
  member.item_places.clear();
  return member;
}

}  // namespace vellicor

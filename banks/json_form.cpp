#include "banks/json_form.h"

#include "console/ascii_case.h"

namespace vellicor {

const JsonMember* JsonObject::Find(std::string_view name) const {
  for (const JsonMember& member : Members()) {
    if (EqualsIgnoringCase(member.name, name)) return &member;
  }
  return nullptr;
}

std::string NumberedProblems::Prefix(std::string_view member) const {
  std::string prefix = "question " + std::to_string(number_);
  if (!member.empty()) prefix.append(", ").append(member);
  return prefix + ": ";
}

JsonMember& JsonObject::Add() {
  if (count_ == slots_.size()) slots_.emplace_back();
  JsonMember& member = slots_[count_++];
  member.kind = JsonMember::Kind::kOther;
  member.text.clear();
  member.items.clear();
  member.item_places.clear();
  return member;
}

}  // namespace vellicor

#include "banks/json_form.h"

namespace vellicor {

const JsonMember* JsonObject::Find(std::string_view name) const {
  for (const JsonMember& member : Members()) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

JsonMember& JsonObject::Add() {
  if (count_ == slots_.size()) slots_.emplace_back();
  JsonMember& member = slots_[count_++];
  member.kind = JsonMember::Kind::kOther;
  member.text.clear();
  member.items.clear();
  return member;
}

}  // namespace vellicor

#include "banks/json_events.h"

namespace vellicor {

namespace {

// Far more than any question holds: an object beyond it is a problem, and memory stays flat.
constexpr std::size_t kMaxMembers = 32;
constexpr std::size_t kMaxItems = 64;
constexpr std::size_t kMaxText = 1 << 16;

}  // namespace

bool JsonBankEvents::Skip() {
  ++skipping_;
  return true;
}

bool JsonBankEvents::Value(JsonMember::Kind kind, std::string_view text) {
  if (skipping_ > 0) return true;
  if (text.size() > kMaxText) too_big_ = true;
  switch (places_.back()) {
    case Place::kTop:
      Problem(line_(), "a JSON bank is an array of questions");
      places_.back() = Place::kDone;
      return false;
    case Place::kOuter:
      member_.name = key_;
      member_.kind = kind;
      member_.text = text.substr(0, kMaxText);
      if (key_ != "results") form_.OuterMember(member_, line_());
      if (key_ == "results") Problem(line_(), "\"results\" is not an array of questions");
      return true;
    case Place::kQuestions:
      Problem(line_(), "each question is an object");
      return true;
    case Place::kQuestion: {
      if (object_.size() >= kMaxMembers) {
        too_big_ = true;
        return true;
      }
      JsonMember& member = object_.Add();
      member.name = key_;
      member.kind = kind;
      member.text = text.substr(0, kMaxText);
      return true;
    }
    case Place::kList: {
      JsonMember& list = object_.Last();
      if (kind != JsonMember::Kind::kString) {
        list.kind = JsonMember::Kind::kOther;
      } else if (list.items.size() >= kMaxItems) {
        too_big_ = true;
      } else {
        list.items.emplace_back(text.substr(0, kMaxText));
      }
      return true;
    }
    case Place::kDone:
      return true;
  }
  return true;
}

bool JsonBankEvents::start_object(std::size_t) {
  if (skipping_ > 0) return Skip();
  switch (places_.back()) {
    case Place::kTop:
      if (!form_.TakeOuterObject()) {
        Problem(line_(), "a JSON bank is an array of questions");
        places_.back() = Place::kDone;
        return false;
      }
      places_.push_back(Place::kOuter);
      return true;
    case Place::kQuestions:
      object_.line = line_();
      object_.Clear();
      too_big_ = false;
      places_.push_back(Place::kQuestion);
      return true;
    case Place::kQuestion:
      Value(JsonMember::Kind::kOther, "");
      return Skip();
    case Place::kList:
      object_.Last().kind = JsonMember::Kind::kOther;
      return Skip();
    case Place::kOuter:
      if (key_ == "results") Problem(line_(), "\"results\" is not an array of questions");
      return Skip();
    case Place::kDone:
      return Skip();
  }
  return true;
}

bool JsonBankEvents::key(std::string& name) {
  if (skipping_ == 0) key_.assign(name, 0, kMaxText);
  return true;
}

bool JsonBankEvents::end_object() {
  if (skipping_ > 0) {
    --skipping_;
    return true;
  }
  const Place place = places_.back();
  places_.pop_back();
  if (place == Place::kQuestion) {
    if (too_big_) {
      Problem(object_.line, "a question object larger than any question holds");
    } else {
      form_.Object(object_);
    }
  }
  return true;
}

bool JsonBankEvents::start_array(std::size_t) {
  if (skipping_ > 0) return Skip();
  switch (places_.back()) {
    case Place::kTop:
      places_.push_back(Place::kQuestions);
      return true;
    case Place::kOuter:
      if (key_ != "results") return Skip();
      places_.push_back(Place::kQuestions);
      return true;
    case Place::kQuestions:
      Problem(line_(), "each question is an object");
      return Skip();
    case Place::kQuestion: {
      const std::size_t members = object_.size();
      Value(JsonMember::Kind::kStrings, "");
      if (object_.size() == members) return Skip();
      places_.push_back(Place::kList);
      return true;
    }
    case Place::kList:
      object_.Last().kind = JsonMember::Kind::kOther;
      return Skip();
    case Place::kDone:
      return Skip();
  }
  return true;
}

bool JsonBankEvents::end_array() {
  if (skipping_ > 0) {
    --skipping_;
    return true;
  }
  places_.pop_back();
  return true;
}

bool JsonBankEvents::parse_error(std::size_t, const std::string&,
                                 const nlohmann::detail::exception& ex) {
  // The library's message after its own "parse error at line L, column C: ".
  std::string_view message = ex.what();
  if (const std::size_t column = message.find("column "); column != std::string_view::npos) {
    if (const std::size_t colon = message.find(": ", column); colon != std::string_view::npos)
      message.remove_prefix(colon + 2);
  }
  Problem(line_(), "not JSON: " + std::string(message));
  return false;
}

}  // namespace vellicor

/*
 * Turns the parser's stream of JSON events into one object per question and hands each one that
 * fits to the form when its closing brace arrives. A stack of places says what holds the next
 * value, while a counter swallows nested values that are skipped whole, so their events never
 * touch the stack. Once the bank is refused as a whole, the top place becomes kDone and what
 * follows is ignored, syntax faults included. Finish comes after the last Feed, as it marks the
 * end so that a late fault names no member.
 */
#include "banks/json_events.h"

namespace vellicor {

namespace {

// Far more than any question holds: an object beyond it is a problem, and memory stays flat.
constexpr std::size_t kMaxMembers = 32;
constexpr std::size_t kMaxItems = 64;
constexpr std::size_t kMaxText = 1 << 16;

}  // namespace

JsonBankParser::JsonBankParser(BankProblems& problems, JsonForm& form)
    : events_(problems, form), parser_(events_, kMaxText) {}

void JsonBankEvents::Problem(JsonPlace place, const std::string& message) {
  problems_.Problem(place.line, message);
}

void JsonBankEvents::Value(JsonMember::Kind kind, std::string_view text, JsonPlace place) {
  if (skipping_ > 0) return;
  member_open_ = false;
  switch (places_.back()) {
    case Place::kTop:
      Problem(place, "a JSON bank is an array of questions");
      places_.back() = Place::kDone;
      return;
    case Place::kOuter:
      member_.name = key_;
      member_.kind = kind;
      member_.text = text;
      member_.place = place;
      if (key_ != "results") form_.OuterMember(member_, place.line);
      if (key_ == "results") Problem(place, "\"results\" is not an array of questions");
      return;
    case Place::kQuestions:
      Problem(place, "question " + std::to_string(++questions_) + ": each question is an object");
      return;
    case Place::kQuestion: {
      // Further members are dropped but parsing goes on; EndObject then reports the whole object
      // once instead of passing a partial one to the form.
      if (object_.size() >= kMaxMembers) {
        too_big_ = true;
        return;
      }
      JsonMember& member = object_.Add();
      member.name = key_;
      member.kind = kind;
      member.text = text;
      member.place = place;
      return;
    }
    case Place::kList: {
      // Counted even when the item is not kept, because Fault names the item after this count.
      ++list_values_;
      JsonMember& list = object_.Last();
      if (kind != JsonMember::Kind::kString) {
        // One item that is no string spoils the whole list for good, as later strings do not set
        // the kind back to kStrings.
        list.kind = JsonMember::Kind::kOther;
      } else if (list.items.size() >= kMaxItems) {
        too_big_ = true;
      } else {
        list.items.emplace_back(text);
        list.item_places.push_back(place);
      }
      return;
    }
    case Place::kDone:
      return;
  }
}

void JsonBankEvents::StartObject(JsonPlace place) {
  if (skipping_ > 0) return Skip();
  switch (places_.back()) {
    case Place::kTop:
      if (!form_.TakeOuterObject()) {
        Problem(place, "a JSON bank is an array of questions");
        // The place is replaced, not pushed over, so this object's own end finds kDone and pops
        // nothing.
        places_.back() = Place::kDone;
        return;
      }
      places_.push_back(Place::kOuter);
      return;
    case Place::kQuestions:
      object_.Clear();
      object_.line = place.line;
      // Entries that are not objects take a number too: in an array of the number 5 and then an
      // object, the object is question 2.
      object_.number = ++questions_;
      too_big_ = false;
      places_.push_back(Place::kQuestion);
      return;
    case Place::kQuestion:
      Value(JsonMember::Kind::kOther, "", place);
      // Value has just cleared the flag, but the nested object is still open, so a fault inside it
      // must name this member; EndSkipped clears it.
      member_open_ = true;
      return Skip();
    case Place::kList:
      ++list_values_;
      object_.Last().kind = JsonMember::Kind::kOther;
      return Skip();
    case Place::kOuter:
      if (key_ == "results") Problem(place, "\"results\" is not an array of questions");
      return Skip();
    case Place::kDone:
      return Skip();
  }
}

void JsonBankEvents::Key(std::string_view name, JsonPlace) {
  if (skipping_ > 0) return;
  key_.assign(name);
  member_open_ = places_.back() == Place::kQuestion;
}

void JsonBankEvents::EndSkipped() {
  if (--skipping_ == 0 && places_.back() == Place::kQuestion) member_open_ = false;
}

void JsonBankEvents::EndObject() {
  if (skipping_ > 0) return EndSkipped();
  const Place place = places_.back();
  if (place == Place::kDone) return;
  places_.pop_back();
  if (place == Place::kQuestion) {
    if (too_big_) {
      problems_.Problem(object_.line, "question " + std::to_string(object_.number) +
                                          ": an object larger than any question holds");
    } else {
      form_.Object(object_);
    }
  }
}

void JsonBankEvents::StartArray(JsonPlace place) {
  if (skipping_ > 0) return Skip();
  switch (places_.back()) {
    case Place::kTop:
      places_.push_back(Place::kQuestions);
      return;
    case Place::kOuter:
      if (key_ != "results") return Skip();
      places_.push_back(Place::kQuestions);
      return;
    case Place::kQuestions:
      Problem(place, "question " + std::to_string(++questions_) + ": each question is an object");
      return Skip();
    case Place::kQuestion: {
      const std::size_t members = object_.size();
      Value(JsonMember::Kind::kStrings, "", place);
      member_open_ = true;
      // No member was added because the object is full, so Last() would be an earlier member and
      // the items would land in it.
      if (object_.size() == members) return Skip();
      list_values_ = 0;
      places_.push_back(Place::kList);
      return;
    }
    case Place::kList:
      ++list_values_;
      object_.Last().kind = JsonMember::Kind::kOther;
      return Skip();
    case Place::kDone:
      return Skip();
  }
}

void JsonBankEvents::EndArray() {
  if (skipping_ > 0) return EndSkipped();
  if (places_.back() == Place::kDone) return;
  if (places_.back() == Place::kList) member_open_ = false;
  places_.pop_back();
}

void JsonBankEvents::Fault(const std::string& message, JsonPlace place) {
  // After a bank refused as a whole, its syntax is not told of as well.
  const Place at = places_.back();
  if (at == Place::kDone) return;
  // With three answers read, a fault in the next one at column 40 of question 17 gives "column 40:
  // question 17, answer 4: " before the message.
  std::string where = "column " + std::to_string(place.column) + ": ";
  if (at == Place::kQuestion || at == Place::kList) {
    where.append("question ").append(std::to_string(object_.number));
    // A fault at the end of the text is no member's.
    if (at == Place::kList && !finished_) {
      where.append(", ").append(MemberLabel(key_, list_values_ + 1));
    } else if (member_open_ && !finished_) {
      where.append(", ").append(MemberLabel(key_));
    }
    where.append(": ");
  }
  problems_.Problem(place.line, where + message);
}

}  // namespace vellicor

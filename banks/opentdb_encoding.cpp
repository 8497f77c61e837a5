/*
 * Decides from the texts themselves which encoding a bank is in, and answers from that one
 * decision. Result gathers the signs of a result's texts and moves state_ on until it settles;
 * Encoding, Fits and Name only read that state. So Result has to see a result's texts before Fits
 * or Encoding is asked about them, or they are judged by what earlier results told.
 */
#include "banks/opentdb_encoding.h"

#include <optional>
#include <string>

#include "banks/opentdb_text.h"

namespace vellicor {

namespace {

// What a text shows of the encoding it is in.
struct Signs {
  bool other = false;    // a character neither url encoding leaves as it is
  bool plus = false;     // urlLegacy's blank
  bool rfc3986 = false;  // a ~ or a %20, which urlLegacy never writes
  bool percent = false;  // a %XX of either
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

void AddSigns(std::string_view text, Signs& signs) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (IsUnreserved(c)) continue;
    if (c == '+') {
      // A blank begins no text of the database, ends none and never follows another, so that
      // a + there ("C++", "+1") tells nothing.
      signs.plus = signs.plus ||
                   (at > 0 && at + 1 < text.size() && text[at - 1] != '+' && text[at + 1] != '+');
    } else if (c == '~') {
      signs.rfc3986 = true;
    } else if (c == '%' && at + 2 < text.size() && IsHex(text[at + 1]) && IsHex(text[at + 2])) {
      signs.percent = true;
      signs.rfc3986 = signs.rfc3986 || (text[at + 1] == '2' && text[at + 2] == '0');
      // Steps past both hex digits. A % without two of them, as in "50%", counts as `other`
      // instead.
      at += 2;
    } else {
      signs.other = true;
    }
  }
}

bool IsBase64Type(std::string_view type) {
  if (IsOpenTdbType(type)) return false;
  const std::optional<std::string> decoded = DecodeBase64(type);
  // That it decodes is not enough: "multiple" is itself eight letters of the base64 alphabet.
  return decoded && IsOpenTdbType(*decoded);
}

}  // namespace

bool IsOpenTdbType(std::string_view type) { return type == "multiple" || type == "boolean"; }

void OpenTdbBankEncoding::Result(std::string_view type, std::span<const std::string_view> texts) {
  // kUrl stays open, since a later + or %20 can still tell the two url forms apart; the other
  // decided states are final.
  if (state_ != State::kUndecided && state_ != State::kUrl) return;
  if (state_ == State::kUndecided && IsBase64Type(type)) {
    state_ = State::kBase64;
    return;
  }
  Signs signs;
  for (const std::string_view text : texts) AddSigns(text, signs);
  // Asked before the +: "1+1=?" shows both, and its = makes it HTML. In kUrl such a character no
  // longer changes the state, and Fits refuses the text.
  if (signs.other && state_ == State::kUndecided) {
    state_ = State::kHtml;
  } else if (signs.plus) {
    state_ = State::kUrlLegacy;
  } else if (signs.rfc3986) {
    state_ = State::kUrl3986;
  } else if (signs.percent) {
    state_ = State::kUrl;
  }
}

OpenTdbEncoding OpenTdbBankEncoding::Encoding() const {
  switch (state_) {
    case State::kUrl:
    case State::kUrl3986:
      return OpenTdbEncoding::kUrl3986;
    case State::kUrlLegacy:
      return OpenTdbEncoding::kUrlLegacy;
    case State::kBase64:
      return OpenTdbEncoding::kBase64;
    case State::kUndecided:
    case State::kHtml:
      break;
  }
  return OpenTdbEncoding::kHtml;
}

bool OpenTdbBankEncoding::Fits(std::string_view text) const {
  if (state_ == State::kUndecided || state_ == State::kHtml) return true;
  // A plain "multiple" would decode as base64 into other bytes, so an unencoded type is refused
  // here.
  if (state_ == State::kBase64) return !IsOpenTdbType(text);
  Signs signs;
  AddSigns(text, signs);
  if (signs.other) return false;
  if (state_ == State::kUrlLegacy) return !signs.rfc3986;
  if (state_ == State::kUrl3986) return !signs.plus;
  return true;
}

std::string_view OpenTdbBankEncoding::Name() const {
  static constexpr std::string_view kNames[] = {"HTML", "url3986", "urlLegacy", "base64"};
  // Indexed by the enum's value: the names must keep the order of OpenTdbEncoding.
  return kNames[static_cast<int>(Encoding())];
}

}  // namespace vellicor

/*
 * Reads JSON a byte at a time with a state machine whose whole condition stays in members between
 * calls, so a piece may end anywhere, even inside an escape or a number. Feed sends each byte on
 * by state_: strings, numbers and words gather in token_, and the rest goes to Structural, which
 * keeps the open brackets on the stack open_. A finished value ends in ValueDone, which picks the
 * next state from that stack. Finish must follow the last piece, because a number at the top has
 * no byte after it to end it. Fail moves to kFailed, and from there no further event is sent.
 */
#include "banks/json_parser.h"

#include <array>

#include "banks/byte_words.h"
#include "console/codepage437.h"
#include "console/formatted.h"

namespace vellicor {

namespace {

// Deeper than any bank nests its objects: memory stays bounded by it too.
constexpr std::size_t kMaxDepth = 64;
// Longer than any number a bank writes.
constexpr std::size_t kMaxNumber = 64;

// The bytes that end a string's plain run: its end, an escape, and the control characters,
// which a string may not hold.
constexpr std::array<bool, 256> kEndsRun = [] {
  std::array<bool, 256> ends{};
  for (int byte = 0; byte < 0x20; ++byte) ends[byte] = true;
  // Bytes from 0x80 up stay false, so the UTF-8 of a string is copied as it came.
  ends['"'] = ends['\\'] = true;
  return ends;
}();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hexadecimal digit, which UnicodeDigit turns into a fault.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte as a message shows it.
std::string Shown(char c) {
  // Where char is signed, a byte from 0x80 up would be negative without this cast and would print
  // as a much longer number.
  const auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7F) return std::string("`") + c + "`";
  char text[16];
  FormatInto(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
  return text;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsNumber(std::string_view text) {
  std::size_t at = 0;
  // Passes over a run of digits and tells whether there was at least one, so `1.` and `1e` are
  // refused.
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at > from;
  };
  if (at < text.size() && text[at] == '-') ++at;
  // A leading zero ends the whole part by itself: in `01` the reading stops at 1, short of the
  // size 2, and the last comparison refuses it.
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// Looser than IsNumber on purpose of the message: `1-2` is gathered whole and then refused as one
// number, not at its second character.
bool InNumber(char c) {
  return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

void JsonPushParser::CountTo(const char* to) {
  std::string_view rest(counted_, static_cast<std::size_t>(to - counted_));
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    ++line_;
    column_ = 0;
    rest.remove_prefix(end + 1);
  }
  column_ += static_cast<int>(Utf8Characters(rest));
  counted_ = to;
}

JsonPlace JsonPushParser::Here() {
  // After the end the last piece may be gone, so piece_ must not be read; column_ already counts
  // the last character. After a final newline it is 0, which is shown as column 1.
  if (finished_) return {line_, column_ == 0 ? 1 : column_};
  CountTo(piece_ + at_);
  return {line_, column_ + 1};
}

void JsonPushParser::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  started_ = true;
  // Both pointers look into the caller's bytes and hold only during this call. What later pieces
  // need of the place is carried in line_ and column_.
  piece_ = counted_ = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (state_ == State::kFailed) break;
    at_ = i;
    const char c = bytes[i];
    switch (state_) {
      case State::kString: {
        // The plain run of a string is taken at once: most of a bank's bytes are there.
        std::size_t end = i;
        while (end < bytes.size() && !kEndsRun[static_cast<unsigned char>(bytes[end])]) ++end;
        if (end > i) {
          if (high_ != 0) {
            Fail("a \\u of the first half of a character alone");
            break;
          }
          // Tested before appending, so token_ never grows past max_string_, whatever the size of
          // the piece.
          if (token_.size() + (end - i) > max_string_) {
            Fail("a string longer than any question holds", token_place_);
            break;
          }
          token_.append(bytes.data() + i, end - i);
          // What ends the run is read as the next byte.
          i = end - 1;
          break;
        }
        StringByte(c);
        break;
      }
      case State::kEscape:
        Escaped(c);
        break;
      case State::kUnicode:
        UnicodeDigit(c);
        break;
      case State::kNumber:
        if (InNumber(c)) {
          if (token_.size() == kMaxNumber) {
            Fail("a number longer than any bank writes");
            break;
          }
          token_ += c;
          break;
        }
        // The byte that ends a number belongs to what follows it. In `[1]` the ] first sends the
        // number and then, in the state EndNumber has set, closes the array.
        if (EndNumber()) Structural(c);
        break;
      case State::kLiteral:
        // token_ holds the letters matched so far, so its size is the index of the next one. It
        // stays below the word's size because a full match leaves this state at once.
        if (c != word_[token_.size()]) {
          Fail(Shown(c) + " where `" + std::string(word_) + "` goes on");
          break;
        }
        token_ += c;
        if (token_.size() == word_.size()) {
          events_.Literal(word_, token_place_);
          ValueDone();
        }
        break;
      case State::kFailed:
        break;
      default:
        Structural(c);
        break;
    }
  }
  // The places of the bytes of this piece are counted before it goes.
  if (state_ != State::kFailed) CountTo(bytes.data() + bytes.size());
}

void JsonPushParser::Structural(char c) {
  if (IsBlank(c)) return;
  switch (state_) {
    // Only the states straight after an opening bracket take its closing one. After a comma the
    // state is kValue or kKey, so `[]` is taken and `[1,]` is refused.
    case State::kValueOrEnd:
      if (c == ']') {
        open_.pop_back();
        events_.EndArray();
        return ValueDone();
      }
      return BeginValue(c);
    case State::kValue:
      return BeginValue(c);
    case State::kKeyOrEnd:
      if (c == '}') {
        open_.pop_back();
        events_.EndObject();
        return ValueDone();
      }
      [[fallthrough]];
    case State::kKey:
      if (c != '"') return Fail(Shown(c) + " where a member's name in quotes should be");
      token_.clear();
      token_place_ = Here();
      key_ = true;
      state_ = State::kString;
      return;
    case State::kColon:
      if (c != ':') return Fail(Shown(c) + " where : should be");
      state_ = State::kValue;
      return;
    case State::kCommaOrEnd: {
      // This state is entered only with a bracket open, so back() has an element.
      const bool object = open_.back() == '{';
      if (c == ',') {
        state_ = object ? State::kKey : State::kValue;
        return;
      }
      if (c != (object ? '}' : ']'))
        return Fail(Shown(c) + (object ? " where , or } should be" : " where , or ] should be"));
      open_.pop_back();
      if (object) {
        events_.EndObject();
      } else {
        events_.EndArray();
      }
      return ValueDone();
    }
    case State::kAfter:
      return Fail(Shown(c) + " after the end of the JSON text");
    default:
      return;
  }
}

void JsonPushParser::BeginValue(char c) {
  token_place_ = Here();
  if (c == '{' || c == '[') {
    // With 64 brackets open, the next one is refused before it is pushed.
    if (open_.size() == kMaxDepth) return Fail("arrays and objects nested deeper than a bank's");
    open_.push_back(c);
    if (c == '{') {
      state_ = State::kKeyOrEnd;
      events_.StartObject(token_place_);
    } else {
      state_ = State::kValueOrEnd;
      events_.StartArray(token_place_);
    }
    return;
  }
  token_.clear();
  if (c == '"') {
    key_ = false;
    state_ = State::kString;
  } else if (c == '-' || IsDigit(c)) {
    // Feed adds only the bytes after this one, so the first character must be stored here. The
    // words below do the same.
    token_ += c;
    state_ = State::kNumber;
  } else if (c == 't' || c == 'f' || c == 'n') {
    word_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
    token_ += c;
    state_ = State::kLiteral;
  } else {
    Fail(Shown(c) + " where a value should be");
  }
}

// The bracket of a closed array or object must be popped before this call, since an empty stack is
// what tells that the top value is complete.
void JsonPushParser::ValueDone() { state_ = open_.empty() ? State::kAfter : State::kCommaOrEnd; }

void JsonPushParser::StringByte(char c) {
  if (high_ != 0 && c != '\\') return Fail("a \\u of the first half of a character alone");
  if (c == '"') return EndString();
  if (c == '\\') {
    state_ = State::kEscape;
    return;
  }
  if (static_cast<unsigned char>(c) < 0x20) {
    return Fail(Shown(c) + " inside a string; a line break in a text is written \\n");
  }
  if (token_.size() == max_string_) {
    return Fail("a string longer than any question holds", token_place_);
  }
  token_ += c;
}

void JsonPushParser::EndString() {
  if (key_) {
    // The event gets a view of token_, which the next token overwrites, so a handler that keeps
    // the text must copy it.
    events_.Key(token_, token_place_);
    state_ = State::kColon;
    return;
  }
  events_.String(token_, token_place_);
  ValueDone();
}

void JsonPushParser::Escaped(char c) {
  if (high_ != 0 && c != 'u') return Fail("a \\u of the first half of a character alone");
  // The two strings run in parallel: `n` stands at index 5 here, and index 5 of the other is the
  // line break.
  static constexpr std::string_view kEscapes = "\"\\/bfnrt";
  static constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
  if (c == 'u') {
    digits_ = 0;
    unit_ = 0;
    state_ = State::kUnicode;
    return;
  }
  const std::size_t escape = kEscapes.find(c);
  if (escape == std::string_view::npos) {
    // Put together piece by piece: g++ 12 at -O3 warns of an overlap that the one
    // expression cannot have.
    std::string message = "\\";
    message += Shown(c);
    message += " is no escape of JSON";
    return Fail(message);
  }
  if (token_.size() == max_string_) {
    return Fail("a string longer than any question holds", token_place_);
  }
  token_ += kMeanings[escape];
  state_ = State::kString;
}

void JsonPushParser::UnicodeDigit(char c) {
  const int value = HexValue(c);
  if (value < 0) return Fail("\\u takes four hexadecimal digits, not " + Shown(c));
  unit_ = unit_ * 16 + static_cast<std::uint32_t>(value);
  if (++digits_ < 4) return;
  // Set before the checks, so a first half goes back to the string to wait for its second, and
  // Fail can still replace it.
  state_ = State::kString;
  const bool high = unit_ >= 0xD800 && unit_ <= 0xDBFF;
  const bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
  char32_t code_point = unit_;
  if (high_ != 0) {
    if (!low) return Fail("a \\u of the first half of a character alone");
    code_point = 0x10000 + ((high_ - 0xD800) << 10) + (unit_ - 0xDC00);
    high_ = 0;
  } else if (high) {
    high_ = unit_;
    return;
  } else if (low) {
    return Fail("a \\u of the second half of a character alone");
  }
  // Asks room for four bytes, the most one character takes in UTF-8, before its real length is
  // known.
  if (token_.size() + 4 > max_string_) {
    return Fail("a string longer than any question holds", token_place_);
  }
  AppendUtf8(code_point, token_);
}

// On true the state has moved past the number; on false the fault has been told and the caller
// must stop.
bool JsonPushParser::EndNumber() {
  if (!IsNumber(token_)) {
    Fail("`" + token_ + "` is no number", token_place_);
    return false;
  }
  events_.Number(token_, token_place_);
  ValueDone();
  return true;
}

void JsonPushParser::Finish() {
  finished_ = true;
  switch (state_) {
    case State::kFailed:
    case State::kAfter:
      return;
    case State::kNumber:
      // A number at the top, such as a text of just `12`, is complete only now. Inside an array
      // the state becomes kCommaOrEnd and the text is refused below.
      if (EndNumber() && state_ == State::kAfter) return;
      break;
    case State::kString:
    case State::kEscape:
    case State::kUnicode:
      return Fail("the text ends inside a string");
    default:
      break;
  }
  // EndNumber may have told its fault just above, and a second one must not follow.
  if (state_ == State::kFailed) return;
  // kValue also comes after a comma or a colon, but then a bracket is open. With none open, the
  // top value never began.
  if (!started_ || (open_.empty() && state_ == State::kValue)) return Fail("no JSON value");
  Fail("the text ends before its arrays and objects are closed");
}

void JsonPushParser::Fail(const std::string& message) { Fail(message, Here()); }

void JsonPushParser::Fail(const std::string& message, JsonPlace place) {
  // Set before the event goes out, so failed() already holds inside Fault, and later bytes are
  // ignored even if the handler throws.
  state_ = State::kFailed;
  events_.Fault("not JSON: " + message, place);
}

}  // namespace vellicor

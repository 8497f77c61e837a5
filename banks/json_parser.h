#pragma once

// A JSON text read as it comes, in pieces of any size, on the caller's thread: each value,
// member name and bracket is handed on as an event with the place where it begins, and the
// first fault of the text (a byte where none may stand, a string beyond the length any text
// can have, anything after the top value) ends the reading with its place. Memory stays
// bounded by that length, however long a string of the text is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Where a character stands: its line from 1, and its column there in characters from 1.
struct JsonPlace {
  int line = 1;
  int column = 1;
};

class JsonEvents {
 public:
  virtual ~JsonEvents() = default;
  virtual void StartObject(JsonPlace place) = 0;
  virtual void Key(std::string_view name, JsonPlace place) = 0;
  virtual void EndObject() = 0;
  virtual void StartArray(JsonPlace place) = 0;
  virtual void EndArray() = 0;
  // A string's value, its escapes decoded; its place is that of its opening quote.
  virtual void String(std::string_view text, JsonPlace place) = 0;
  // A number as written.
  virtual void Number(std::string_view text, JsonPlace place) = 0;
  // true, false or null.
  virtual void Literal(std::string_view word, JsonPlace place) = 0;
  // The first fault of the text; no event follows.
  virtual void Fault(const std::string& message, JsonPlace place) = 0;
};

class JsonPushParser {
 public:
  // `max_string`: the longest string, in bytes, taken.
  JsonPushParser(JsonEvents& events, std::size_t max_string)
      : events_(events), max_string_(max_string) {}
  void Feed(std::string_view bytes);
  // The end of the text.
  void Finish();
  bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State {
    kValue,       // a value must come
    kValueOrEnd,  // after [: a value or ]
    kKeyOrEnd,    // after {: a member's name or }
    kKey,         // after , in an object: a member's name
    kColon,       // after a member's name
    kCommaOrEnd,  // after a value inside an array or an object
    kString,      // inside a string
    kEscape,      // after a backslash in a string
    kUnicode,     // the four digits of \u
    kNumber,      // inside a number
    kLiteral,     // inside true, false or null
    kAfter,       // after the top value: only blanks
    kFailed,
  };
  // One byte outside a string, a number or a word.
  void Structural(char c);
  void BeginValue(char c);
  void ValueDone();
  void EndString();
  bool EndNumber();
  void StringByte(char c);
  void Escaped(char c);
  void UnicodeDigit(char c);
  void Fail(const std::string& message);
  void Fail(const std::string& message, JsonPlace place);
  // The place of the byte being read, or after the end that of the last byte. The places are
  // counted only up to where one is asked for, and at the end of each piece.
  JsonPlace Here();
  void CountTo(const char* to);

  JsonEvents& events_;
  std::size_t max_string_;
  State state_ = State::kValue;
  // The brackets open: '{' or '['.
  std::vector<char> open_;
  // The string, number or word being read, where it began, and whether a string is a name.
  std::string token_;
  JsonPlace token_place_;
  bool key_ = false;
  std::string_view word_;  // the literal being matched
  // \u: its digits so far, their value, and a high surrogate waiting for its low half.
  int digits_ = 0;
  std::uint32_t unit_ = 0;
  std::uint32_t high_ = 0;
  // The piece being read and the byte of it being read; the place counted to `counted_`: its
  // line, and the characters before it on that line.
  const char* piece_ = nullptr;
  std::size_t at_ = 0;
  const char* counted_ = nullptr;
  int line_ = 1;
  int column_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace vellicor

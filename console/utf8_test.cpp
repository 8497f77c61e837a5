#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// The one decoder serves the keyboard, which drops a sequence as one key, and a bank's
// decoding, which replaces each longest beginning that could be UTF-8, as Unicode advises.
TEST(Utf8Test, EachSequenceIsTakenOrRefusedWithWhatCouldBeginOne) {
  using Kind = Utf8Sequence::Kind;
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;
    char32_t code_point;
    std::size_t could_be;
  };
  const Case kCases[] = {
      {"a", Kind::kCharacter, 1, U'a', 1},
      {"\xC3\xA9", Kind::kCharacter, 2, 0xE9, 2},
      {"\xE2\x82\xAC", Kind::kCharacter, 3, 0x20AC, 3},
      {"\xF4\x8F\xBF\xBF", Kind::kCharacter, 4, 0x10FFFF, 4},
      {"\xEE\x80\x80", Kind::kCharacter, 3, 0xE000, 3},
      {"\x80", Kind::kRefused, 1, 0, 1},
      {"\xC0\xAF", Kind::kRefused, 1, 0, 1},
      {"\xF5\x80", Kind::kRefused, 1, 0, 1},
      {"\xC3"
       "a",
       Kind::kRefused, 1, 0, 1},
      {"\xE2\x82"
       "a",
       Kind::kRefused, 2, 0, 2},
      // Overlong, a surrogate, beyond Unicode: formed as a sequence, but only the lead could
      // begin one.
      {"\xE0\x83\xA9", Kind::kRefused, 3, 0, 1},
      {"\xF0\x82\x96\x91", Kind::kRefused, 4, 0, 1},
      {"\xED\xA0\x80", Kind::kRefused, 3, 0, 1},
      {"\xED\xBF\xBF", Kind::kRefused, 3, 0, 1},
      {"\xF4\x90\x80\x80", Kind::kRefused, 4, 0, 1},
      {"\xED\x9F\xBF", Kind::kCharacter, 3, 0xD7FF, 3},
      // Cut short: more may complete it, unless what came cannot.
      {"\xE2\x82", Kind::kIncomplete, 2, 0, 2},
      {"\xF0\x9F\x98", Kind::kIncomplete, 3, 0, 3},
      {"\xE0\x80", Kind::kIncomplete, 2, 0, 1},
      {"\xED\xA0", Kind::kIncomplete, 2, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8Sequence sequence = DecodeUtf8(c.bytes);
    EXPECT_EQ(sequence.kind, c.kind);
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.code_point, c.code_point);
    EXPECT_EQ(sequence.could_be, c.could_be);
  }
}

}  // namespace
}  // namespace vellicor

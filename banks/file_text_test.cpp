#include "banks/file_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// A character beyond ASCII at each place of a text, before, within and after whole words of
// eight bytes.
TEST(BankTextTest, ACharacterBeyondAsciiIsTakenWhereverItStands) {
  for (std::size_t before = 0; before <= 20; ++before) {
    const std::string plain_before(before, 'a'), plain_after(20 - before, 'b');
    std::string file;
    EXPECT_EQ(AppendFileCharacters(plain_before + "\xC3\xA9" + plain_after, file), std::nullopt);
    EXPECT_EQ(file, plain_before + "\x82" + plain_after) << before;
  }
}

TEST(BankTextTest, AByteNoLineHoldsIsRefusedWhereverItStands) {
  for (std::size_t before = 0; before <= 20; ++before) {
    std::string file;
    EXPECT_EQ(AppendFileCharacters(
                  std::string(before, 'a') + "\x1A" + std::string(20 - before, 'b'), file),
              "character U+001A, which cannot be typed into a line")
        << before;
  }
}

// Each form of UTF-8 at the edges of its length: the least code point it may carry, one less
// (an overlong form), surrogates and what lies beyond Unicode.
TEST(BankTextTest, OverlongFormsSurrogatesAndCodePointsBeyondUnicodeAreNoUtf8) {
  const std::string kNotUtf8 = "bytes that are not UTF-8";
  struct Case {
    std::string utf8;
    std::string fault;  // empty when taken
    std::string file;
  };
  const Case kCases[] = {
      {"\xC0\x80", kNotUtf8, ""},
      {"\xC1\xBF", kNotUtf8, ""},
      {"\xC2\x80", "character U+0080 outside the PC character set", ""},
      {"\xC2\xA0", "", "\xFF"},
      {"\xE0\x9F\xBF", kNotUtf8, ""},
      {"\xE0\xA0\x80", "character U+0800 outside the PC character set", ""},
      {"\xED\x9F\xBF", "character U+D7FF outside the PC character set", ""},
      {"\xED\xA0\x80", kNotUtf8, ""},
      {"\xED\xBF\xBF", kNotUtf8, ""},
      {"\xF0\x8F\xBF\xBF", kNotUtf8, ""},
      {"\xF0\x90\x80\x80", "character U+10000 outside the PC character set", ""},
      {"\xF4\x8F\xBF\xBF", "character U+10FFFF outside the PC character set", ""},
      {"\xF4\x90\x80\x80", kNotUtf8, ""},
      {"\xF5\x80\x80\x80", kNotUtf8, ""},
      {"\xE2\x94", kNotUtf8, ""},
      {"\xE2\x94\x80", "", "\xC4"},
      {"\xE2\x94x", kNotUtf8, ""},
      {"\x80", kNotUtf8, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    std::string file;
    const std::optional<std::string> fault = AppendFileCharacters(c.utf8, file);
    EXPECT_EQ(fault.value_or(""), c.fault);
    if (!fault) {
      EXPECT_EQ(file, c.file);
    }
  }
}

}  // namespace
}  // namespace vellicor

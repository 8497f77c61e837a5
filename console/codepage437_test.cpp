/*
 * Checks the mapping between PC character bytes and Unicode in both directions, and the UTF-8
 * encoder. Tables pin single values, while loops over byte ranges prove what samples can't: no
 * glyph is a control character, none but the blank is used twice, and bytes from 128 up survive
 * the trip to Unicode and back.
 */
#include "console/codepage437.h"

#include <gtest/gtest.h>

#include <set>

namespace vellicor {
namespace {

TEST(Codepage437Test, Glyphs) {
  struct Case {
    int byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {7, U'\u2022'},   {9, U'\u25CB'},
      {10, U'\u25D9'},  {13, U'\u266A'},  {21, U'\u00A7'},  {27, U'\u2190'},  {31, U'\u25BC'},
      {32, U' '},       {'A', U'A'},      {'~', U'~'},      {127, U'\u2302'}, {128, U'\u00C7'},
      {130, U'\u00E9'}, {155, U'\u00A2'}, {176, U'\u2591'}, {196, U'\u2500'}, {201, U'\u2554'},
      {219, U'\u2588'}, {224, U'\u03B1'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph);
  }
}

TEST(Codepage437Test, NoByteShowsAsAControlCharacter) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t g = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // Both control ranges are barred, below 0x20 and 0x7F to 0x9F; 0xA0 is allowed, as byte 255
    // shows it.
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0));
    // Byte 0 shows the same blank as byte 32, so it stays out of the duplicate check.
    if (byte != 0) {
      EXPECT_TRUE(seen.insert(g).second) << "glyph used twice";
    }
  }
}

TEST(Codepage437Test, TypedCharactersAbove127RoundTrip) {
  for (int byte = 128; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(Codepage437Test, TypedCharactersTheSetLacksOrThatAreKeysOfTheirOwn) {
  // The letter and the space are below 128, the next four are glyphs of control codes, and the
  // last three have no byte in the set.
  const char32_t refused[] = {U'A',      U' ',      U'\u263A', U'\u00A7',    U'\u00B6',
                              U'\u2302', U'\u20AC', U'\u00C0', U'\U0001F600'};
  for (char32_t cp : refused) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_FALSE(UnicodeToCp437(cp).has_value());
  }
}

TEST(Codepage437Test, Utf8Forms) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xc3\xa9"},
      {U'\u07FF', "\xdf\xbf"},
      {U'\u263A', "\xe2\x98\xba"},
      {U'\uFFFD', "\xef\xbf\xbd"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    std::string out;
    AppendUtf8(c.cp, out);
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
}  // namespace vellicor

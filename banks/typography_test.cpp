/*
 * Checks the conversion of typographic characters into plain ones the PC character set has, the
 * counts kept of it and the messages made from them. One table of cases runs through
 * AppendPlainText twice, with Punctuation::kPlain and then with kAsTyped, and compares text and
 * Replacements. The composition of letters and accents is held against Python's unicodedata and
 * its cp437 codec, so that test needs a Python 3 at PYTHON3_PATH.
 */
#include "banks/typography.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "testing/program_run.h"
#include "testing/temp_dir.h"

namespace vellicor {

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of Replacements
// and outside the unnamed one; a failed comparison then shows the counts by name.
void PrintTo(const Replacements& r, std::ostream* os) {
  *os << "{quotes " << r.quotes << ", dashes " << r.dashes << ", ellipses " << r.ellipses
      << ", spaces " << r.spaces << ", soft hyphens " << r.soft_hyphens << ", composed "
      << r.composed << "}";
}

namespace {

// A u8 literal has type char8_t and does not convert to std::string; its bytes may be read as
// char. The text ends at the first NUL.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(TypographyTest, TypographicPunctuationIsWrittenPlainUnlessAsTyped) {
  struct Case {
    std::string text;
    std::string plain;
    Replacements replaced;
  };
  const Case kCases[] = {
      {U8(u8"\u201cIt\u2019s\u201d \u2018x\u2019 \u201ay\u201b \u201ez\u201f 5\u2032 6\u2033"),
       "\"It's\" 'x' 'y' \"z\" 5' 6\"",
       {.quotes = 11}},
      {U8(u8"1\u20132 \u2014 a\u2012b \u2212"
          "3 \u2010\u2011\u2015"),
       "1-2 - a-b -3 ---",
       {.dashes = 7}},
      {U8(u8"Wait\u2026 what\u2026"), "Wait... what...", {.ellipses = 2}},
      {U8(u8"a\u2009b\u202Fc\u2002d\u2003e\u2007f\u200Ag\u205Fh"),
       "a b c d e f g h",
       {.spaces = 7}},
      // The PC character set has the non-breaking space: it stays.
      {U8(u8"100\u00A0km"), U8(u8"100\u00A0km"), {}},
      {U8(u8"soft\u00ADhy\u00ADphen"), "softhyphen", {.soft_hyphens = 2}},
      {U8(u8"caf\u00e9 \u0142 \u20ac \U0001F600 plain"),
       U8(u8"caf\u00e9 \u0142 \u20ac \U0001F600 plain"),
       {}},
      {"bytes \xE2\x80 \xFF and \xC3", "bytes \xE2\x80 \xFF and \xC3", {}},
      {U8(u8"\u2019"
          "e\u0301\u2026"
          "A\u0308"),
       U8(u8"'\u00e9...\u00c4"),
       {.quotes = 1, .ellipses = 1, .composed = 2}},
      {"", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Text already in `out` shows that the function appends and leaves what is there.
    std::string out = "kept ";
    Replacements replaced;
    AppendPlainText(c.text, Punctuation::kPlain, out, replaced);
    EXPECT_EQ(out, "kept " + c.plain);
    EXPECT_EQ(replaced, c.replaced);
    // As typed, only the letters are composed.
    out.clear();
    Replacements as_typed;
    AppendPlainText(c.text, Punctuation::kAsTyped, out, as_typed);
    EXPECT_EQ(as_typed, Replacements{.composed = c.replaced.composed});
    // A composed pair changes the text even as typed, so the output is compared with the input
    // where the case has no such pair.
    if (c.replaced.composed == 0) {
      EXPECT_EQ(out, c.text);
    }
  }
}

// Every ASCII letter with every combining accent, against Python's composition: composed
// exactly where the composed letter is one of the PC character set.
TEST(TypographyTest, ALetterAndAnAccentAreComposedWhereThePcCharacterSetHasTheLetter) {
  testing::TempDir dir;
  const testing::ProgramResult python = testing::RunProgramIn(dir.path(), {PYTHON3_PATH, "-c", R"(
import sys, string, unicodedata
out = []
for base in string.ascii_letters:
    for accent in range(0x300, 0x370):
        text = base + chr(accent)
        composed = unicodedata.normalize('NFC', text)
        try:
            taken = len(composed) == 1 and len(composed.encode('cp437')) == 1
        except UnicodeEncodeError:
            taken = False
        out.append(composed if taken else text)
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)"});
  ASSERT_EQ(python.status, 0) << python.err;
  std::string decomposed;
  // The order must be that of Python's string.ascii_letters, lowercase first, because the two
  // outputs are compared line by line.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const char base : letters) {
    for (char32_t accent = 0x300; accent < 0x370; ++accent) {
      // A line break goes between the pairs and not after the last, as Python's join places it.
      if (!decomposed.empty()) decomposed += '\n';
      decomposed += base;
      // The accents 0x300 to 0x36F take two bytes in UTF-8: 0x301 gives 0xC0 | 0xC = 0xCC, then
      // 0x80 | 0x01 = 0x81.
      decomposed += static_cast<char>(0xC0 | accent >> 6);
      decomposed += static_cast<char>(0x80 | (accent & 0x3F));
    }
  }
  std::string out;
  Replacements replaced;
  AppendPlainText(decomposed, Punctuation::kPlain, out, replaced);
  // The first line that differs, not the whole text.
  const std::size_t differs =
      std::mismatch(out.begin(), out.end(), python.out.begin(), python.out.end()).first -
      out.begin();
  // On the first line rfind gives npos, and adding 1 wraps it to 0. Equal outputs end in a
  // comparison of their last lines.
  const std::size_t line_start = out.rfind('\n', differs) + 1;
  EXPECT_EQ(out.size(), python.out.size());
  EXPECT_EQ(out.substr(line_start, 12), python.out.substr(line_start, 12));
  // Each composed pair is one byte shorter: two bytes of accent become a two-byte letter.
  EXPECT_EQ(replaced.composed, static_cast<int>(decomposed.size() - python.out.size()));
}

TEST(TypographyTest, TheSummarySaysHowManyOfEachKind) {
  struct Case {
    Replacements replaced;
    std::string summary;
  };
  // Kinds with a count of zero are left out, and a count of 1 takes the singular. Replaced,
  // dropped and composed form separate parts joined by semicolons.
  const Case kCases[] = {
      {{}, ""},
      {{.quotes = 3, .dashes = 1, .ellipses = 2}, "replaced 3 curly quotes, 1 dash, 2 ellipses"},
      {{.quotes = 1, .dashes = 2, .ellipses = 1, .spaces = 1},
       "replaced 1 curly quote, 2 dashes, 1 ellipsis, 1 special space"},
      {{.spaces = 4, .soft_hyphens = 1}, "replaced 4 special spaces; dropped 1 soft hyphen"},
      {{.soft_hyphens = 2, .composed = 1}, "dropped 2 soft hyphens; composed 1 accented letter"},
      {{.composed = 5}, "composed 5 accented letters"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(ReplacementSummary(c.replaced), c.summary);
  }
}

// The code point is written in hexadecimal with at least four digits: 0x0142 is U+0142, 0x1F600 is
// U+1F600.
TEST(TypographyTest, ALetterWithoutFormIsNamedWithItsPlace) {
  EXPECT_EQ(NoFormProblem(0x0142, 12, 31),
            U8(u8"`\u0142` (U+0142) at line 12, column 31 has no form in the PC character set"));
  EXPECT_EQ(NoFormProblem(0x1F600, 1, 2),
            U8(u8"`\U0001F600` (U+1F600) at line 1, column 2 has no form in the PC character "
               u8"set"));
}

}  // namespace
}  // namespace vellicor

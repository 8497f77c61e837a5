/*
 * Checks the conversions between text and float in both directions, then the two chained together.
 * Tables pair an input with its expected result. Reading goes through TryNumericValue,
 * NumericValue or both; they differ only when the number is too large, where the first gives no
 * value and the second throws RunError with kOverflow. Results are compared exactly, except in the
 * round trip, where seven digits cannot restore each float.
 */
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "console/run_error.h"

namespace vellicor {
namespace {

struct ValueCase {
  std::string text;
  float value;
};

TEST(NumericValueTest, ReadsTheNumberAtTheStart) {
  // Skipping runs before each digit, so "1 2" is 12. A second point or sign ends the number:
  // "1.2.3" is 1.2, and "--3" has no digits, hence 0. A zero byte is not skipped, so the text with
  // a 7 behind one gives 0.
  const ValueCase kCases[] = {
      {"", 0},
      {"abc", 0},
      {"1abc", 1},
      {" 2", 2},
      {"1 2", 12},
      {"-3", -3},
      {"+3", 3},
      {"- 3", -3},
      {"\t1\r\n2 3", 123},
      {"007", 7},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"1.", 1},
      {"1.2.3", 1.2f},
      {"1 . 5", 1.5f},
      {".", 0},
      {"-", 0},
      {"--3", 0},
      {"+-3", 0},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D+3", 1000},
      {"25E-2", 0.25f},
      {"1 e - 2", 0.01f},
      {"1e", 1},
      {"1e+", 1},
      {"1e3e4", 1000},
      {"1.5e1x", 15},
      {"e5", 0},
      {"0e99999999999999999999", 0},
      {"1e-60", 0},
      {"-0", 0},
      {std::string("\0;", 2), 0},
      {std::string("\0\x37", 2), 0},
      {"7", 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(NumericValue(c.text), c.value);
    EXPECT_EQ(TryNumericValue(c.text), c.value);
  }
}

TEST(NumericValueTest, ReadsHexAndOctalAsSixteenBitWords) {
  // The limit is on the value, not the digit count, so &H0000FFFF still fits. &H8000 is 32768 -
  // 65536 = -32768. In "-&H1" the sign comes first, so the & is no longer recognised and no digits
  // are found.
  const ValueCase kCases[] = {
      {"&H1F", 31},    {"&h1f", 31},       {" &HFF", 255}, {"&H7FFF", 32767}, {"&H8000", -32768},
      {"&HFFFF", -1},  {"&H0000FFFF", -1}, {"&O17", 15},   {"&o17", 15},      {"&17", 15},
      {"&8", 0},       {"&O8", 0},         {"&H", 0},      {"&", 0},          {"&HG", 0},
      {"&177777", -1}, {"& H1F", 0},       {"&H 1F", 0},   {"&H1 F", 1},      {"&H1F.5", 31},
      {"-&H1", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(NumericValue(c.text), c.value);
    EXPECT_EQ(TryNumericValue(c.text), c.value);
  }
}

// 16777217 lies halfway between the floats 16777216 and 16777218 and goes to the even one;
// 16777219 likewise goes up to 16777220.
TEST(NumericValueTest, ConvertsDecimalTextWithCorrectRounding) {
  // The compiler rounds float literals correctly, so they are an independent reference.
  const ValueCase kCases[] = {
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"123456789012345678901234567890", 123456789012345678901234567890.0f},
      {"3.4028235e38", FLT_MAX},
      {"340282346638528859811704183484516925440", FLT_MAX},
      {"1.17549435e-38", FLT_MIN},
      {"0.000000000000000000000000000000000000011754943508", 1.1754943508e-38f},
      {"1.4e-45", 1.4e-45f},
      {"9.87654321", 9.87654321f},
      {"-2.7182818284590452353602874713527", -2.7182818284590452353602874713527f},
      {"0.0000001e7", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(NumericValue(c.text), c.value);
  }
}

TEST(NumericValueTest, OverflowsBeyondTheSinglePrecisionRange) {
  // "0.001e42" is 1e39, too large despite its leading zeros. A very long exponent is capped while
  // it is read, so it exceeds the float range without overflowing the integer that holds it.
  const std::string kCases[] = {
      "1e39",
      "-1e39",
      "3.5e38",
      "340282357000000000000000000000000000000",
      "1e99999999999999999999",
      "0.001e42",
      "&H10000",
      "&O200000",
  };
  for (const auto& text : kCases) {
    SCOPED_TRACE("text \"" + text + "\"");
    EXPECT_EQ(TryNumericValue(text), std::nullopt);
    try {
      NumericValue(text);
      ADD_FAILURE() << "no overflow";
    } catch (const RunError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kOverflow);
    }
  }
}

struct TextCase {
  float value;
  std::string text;
};

TEST(NumberTextTest, WritesSignDigitsAndOneBlank) {
  // Below 1, up to 7 places stay plain: 0.000123 needs 3 zeros and 3 digits. 1234567.5 is rounded
  // to 7 digits, and minus zero loses its sign.
  const TextCase kCases[] = {
      {3, " 3 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {10, " 10 "},
      {-4, "-4 "},
      {12, " 12 "},
      {118, " 118 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {2.5f, " 2.5 "},
      {0.25f, " .25 "},
      {1.4f, " 1.4 "},
      {0.1f, " .1 "},
      {1.0f / 3, " .3333333 "},
      {2.0f / 3, " .6666667 "},
      {123.456f, " 123.456 "},
      {1234567.5f, " 1234568 "},
      {9999999, " 9999999 "},
      {-9999999, "-9999999 "},
      {0.0000001f, " .0000001 "},
      {0.000123f, " .000123 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(NumberTextTest, WritesVeryLargeAndSmallValuesWithAnExponent) {
  // 0.0001234567 needs 3 zeros and 7 digits, 10 places, so it takes the exponent form. 10000000
  // has 8 whole digits, one too many.
  const TextCase kCases[] = {
      {10000000, " 1E+07 "},        {100000000, " 1E+08 "},       {-100000000, "-1E+08 "},
      {12345678, " 1.234568E+07 "}, {1e20f, " 1E+20 "},           {FLT_MAX, " 3.402823E+38 "},
      {0.00000001f, " 1E-08 "},     {0.00000015f, " 1.5E-07 "},   {0.0001234567f, " 1.234567E-04 "},
      {FLT_MIN, " 1.175494E-38 "},  {1.4e-45f, " 1.401298E-45 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(NumberTextTest, WrittenTextReadsBackAsTheSameValueToSevenDigits) {
  const float kValues[] = {1, -4, 2.5f, 0.5f, 1.0f / 3, 9999999, 1e8f, 3e-8f, 123.456f};
  for (float value : kValues) {
    SCOPED_TRACE("value " + std::to_string(value));
    const float back = NumericValue(NumberText(value));
    // Rounding to seven digits shifts a value by at most 5e-7 of itself, so 1e-6 leaves room for
    // the rounding to float as well.
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-6f);
  }
}

}  // namespace
}  // namespace vellicor

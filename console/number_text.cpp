#include "console/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "console/formatted.h"
#include "console/run_error.h"

namespace vellicor {

namespace {

constexpr int kSignificantDigits = 7;
// Far beyond any exponent a float can take; keeps the exponent arithmetic from overflowing.
constexpr long long kExponentLimit = 1'000'000'000;

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Hex or octal digit value, or -1 when the character is not a digit of that radix.
int RadixDigit(char c, int radix) {
  int value = -1;
  if (IsDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// The text after "&": "H" and hex digits, "O" and octal digits, or octal digits at once.
// Nothing is skipped here: a blank ends the number. The value is a 16-bit word taken as
// signed, so &HFFFF is -1; more than 16 bits overflow.
std::optional<float> RadixValue(std::string_view text) {
  int radix = 8;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    radix = 16;
    i = 1;
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    i = 1;
  }
  long word = 0;
  for (; i < text.size(); ++i) {
    const int digit = RadixDigit(text[i], radix);
    if (digit < 0) break;
    word = word * radix + digit;
    if (word > 0xFFFF) return std::nullopt;
  }
  return static_cast<float>(word >= 0x8000 ? word - 0x10000 : word);
}

// Decimal digits read so far, with the place of the point, and the exponent.
struct Decimal {
  bool negative = false;
  std::string digits;    // every mantissa digit, leading zeros included
  long long point = -1;  // digits before the point; -1 when there is no point
  long long exponent = 0;
};

// Converts exactly: the significant digits and the power of ten go to a correctly rounded
// text-to-float conversion, never through repeated multiplication.
std::optional<float> DecimalValue(const Decimal& number) {
  const std::size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0f;
  const long long whole_digits =
      number.point < 0 ? static_cast<long long>(number.digits.size()) : number.point;
  // The value lies in [10^magnitude, 10^(magnitude + 1)).
  const long long magnitude = whole_digits - static_cast<long long>(first) - 1 + number.exponent;
  if (magnitude > 40) return std::nullopt;
  if (magnitude < -50) return 0.0f;
  std::string text = number.digits.substr(first, 1);
  if (first + 1 < number.digits.size()) text.append(".").append(number.digits, first + 1);
  text.append("e").append(std::to_string(magnitude));
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (magnitude >= 0) return std::nullopt;
    return 0.0f;
  }
  return number.negative ? -value : value;
}

}  // namespace

std::optional<float> TryNumericValue(std::string_view text) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsSkipped(text[i])) ++i;
  };
  auto at = [&](auto test) { return i < text.size() && test(text[i]); };

  skip();
  if (at([](char c) { return c == '&'; })) return RadixValue(text.substr(i + 1));

  Decimal number;
  if (at([](char c) { return c == '+' || c == '-'; })) number.negative = text[i++] == '-';
  while (true) {
    skip();
    if (at(IsDigit)) {
      number.digits += text[i++];
    } else if (number.point < 0 && at([](char c) { return c == '.'; })) {
      number.point = static_cast<long long>(number.digits.size());
      ++i;
    } else {
      break;
    }
  }
  if (number.digits.empty()) return 0.0f;

  if (at([](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; })) {
    ++i;
    skip();
    bool negative = false;
    if (at([](char c) { return c == '+' || c == '-'; })) negative = text[i++] == '-';
    long long exponent = 0;
    while (true) {
      skip();
      if (!at(IsDigit)) break;
      exponent = std::min(exponent * 10 + (text[i++] - '0'), kExponentLimit);
    }
    number.exponent = negative ? -exponent : exponent;
  }
  return DecimalValue(number);
}

float NumericValue(std::string_view text) {
  const std::optional<float> value = TryNumericValue(text);
  if (!value) throw RunError(ErrorCode::kOverflow);
  return *value;
}

std::string NumberText(float value) {
  std::string text = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return text + "0 ";
  if (!std::isfinite(value)) return text + "INF ";

  // The value rounded to 7 significant digits: d.dddddde+XX.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (IsDigit(c)) digits += c;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
  const int count = static_cast<int>(digits.size());

  if (exponent >= 0 && exponent < kSignificantDigits) {
    // Whole part of up to 7 digits.
    const int whole = exponent + 1;
    if (count <= whole) return text + digits + std::string(whole - count, '0') + " ";
    return text + digits.substr(0, whole) + "." + digits.substr(whole) + " ";
  }
  const int zeros = -exponent - 1;
  if (exponent < 0 && zeros + count <= kSignificantDigits) {
    // Below 1 with no more than 7 places after the point, and no 0 before it.
    return text + "." + std::string(zeros, '0') + digits + " ";
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa.append(".").append(digits, 1);
  char power[16];
  FormatInto(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + mantissa + power + " ";
}

}  // namespace vellicor

// Any text: TryNumericValue gives a finite value or none (Overflow), agrees with a plain
// reference reading, and the number format of the value reads back as the same value.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_text.h"

namespace {

using vellicor::NumberText;
using vellicor::TryNumericValue;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s for text of %zu bytes\n", what, text.size());
  std::abort();
}

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The "&" forms: a 16-bit word taken as signed; no value means overflow.
std::optional<double> ReferenceRadix(std::string_view rest) {
  int radix = 8;
  std::size_t i = 0;
  if (!rest.empty() && (rest[0] == 'H' || rest[0] == 'h')) {
    radix = 16;
    i = 1;
  } else if (!rest.empty() && (rest[0] == 'O' || rest[0] == 'o')) {
    i = 1;
  }
  long word = 0;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    int d = -1;
    if (Digit(c)) d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= radix) break;
    word = word * radix + d;
    if (word > 0xFFFF) return std::nullopt;
  }
  return static_cast<double>(word >= 0x8000 ? word - 0x10000 : word);
}

// The decimal form: the characters that make up the number, blanks left out, read by strtod.
double ReferenceDecimal(std::string_view text) {
  std::string clean;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && Skipped(text[i])) ++i;
  };
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean += text[i++];
  bool point = false;
  bool digits = false;
  while (true) {
    skip();
    if (i < text.size() && Digit(text[i])) {
      clean += text[i++];
      digits = true;
    } else if (!point && i < text.size() && text[i] == '.') {
      clean += text[i++];
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  if (i < text.size() && std::string_view("EeDd").find(text[i]) != std::string_view::npos) {
    ++i;
    clean += 'e';
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean += text[i++];
    while (true) {
      skip();
      if (i >= text.size() || !Digit(text[i])) break;
      clean += text[i++];
    }
  }
  return std::strtod(clean.c_str(), nullptr);
}

std::optional<double> Reference(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && Skipped(text[i])) ++i;
  if (i < text.size() && text[i] == '&') return ReferenceRadix(text.substr(i + 1));
  return ReferenceDecimal(text);
}

// Whether a float result fits a double reference: the nearest float, give or take the one
// rounding step that going through double can add; below the normal range, anything between
// zero and the reference.
bool Agrees(float got, double want) {
  const double magnitude = std::fabs(want);
  if (magnitude < FLT_MIN) return std::fabs(static_cast<double>(got)) <= FLT_MIN;
  const double step = std::ldexp(magnitude, -23);
  return std::fabs(static_cast<double>(got) - want) <= step;
}

void CheckNumberText(float value, std::string_view input) {
  const std::string text = NumberText(value);
  if (text.size() < 3 || text.size() > 16 || text.back() != ' ') Fail("number text form", input);
  if (text[0] != ' ' && text[0] != '-') Fail("number text sign", input);
  if (std::fabs(value) < FLT_MIN) return;
  const std::optional<float> back = TryNumericValue(text);
  if (!back) Fail("number text does not read back", input);
  // Seven significant digits.
  if (std::fabs(*back - value) > std::fabs(value) * 1e-6f) Fail("number text reads back", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> want = Reference(text);
  const std::optional<float> value = TryNumericValue(text);
  if (!value) {
    // Overflow is right beyond the float range, and only there.
    if (want && std::fabs(*want) <= FLT_MAX) Fail("Overflow within range", text);
    return 0;
  }
  const float got = *value;
  if (!std::isfinite(got)) Fail("value not finite", text);
  if (!want) Fail("no Overflow for a word beyond 16 bits", text);
  if (std::fabs(*want) > static_cast<double>(FLT_MAX) * (1 + std::ldexp(1.0, -24)))
    Fail("no Overflow beyond range", text);
  if (!Agrees(got, *want)) Fail("value differs from the reference", text);
  CheckNumberText(got, text);
  return 0;
}

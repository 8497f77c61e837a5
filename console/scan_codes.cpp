#include "console/scan_codes.h"

#include <string_view>

#include "console/ascii_case.h"

namespace vellicor {

std::optional<std::uint8_t> AltScan(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  c = LowerAscii(c);
  for (int r = 0; r < 3; ++r) {
    const auto at = kRows[r].find(c);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[r] + at);
  }
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return std::nullopt;
}

// What one step of decoding found at the start of the pending bytes.
}  // namespace vellicor

/*
 * Reduces held modifiers to one and finds the scan codes of Alt combinations.
 */
#include "console/scan_codes.h"

#include <string_view>

#include "console/ascii_case.h"

namespace vellicor {

Mod OneModifier(HeldModifiers held) {
  if (held.ctrl) return Mod::kCtrl;
  if (held.alt) return Mod::kAlt;
  if (held.shift) return Mod::kShift;
  return Mod::kNone;
}

// The letter rows rely on codes that run on along each keyboard row: 't' is at index 4 of the
// first, giving kAltQ + 4.
std::optional<std::uint8_t> AltScan(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[] = {scan::kAltQ, scan::kAltA, scan::kAltZ};
  c = LowerAscii(c);
  for (int r = 0; r < 3; ++r) {
    const auto at = kRows[r].find(c);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[r] + at);
  }
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(scan::kAlt1 + (c - '1'));
  // 0 follows 9 on the keyboard, so it cannot join the range above.
  if (c == '0') return scan::kAlt0;
  if (c == '-') return scan::kAltMinus;
  if (c == '=') return scan::kAltEquals;
  return std::nullopt;
}

}  // namespace vellicor

#pragma once

#include <cstdint>
#include <optional>

namespace vellicor {

// The PC's scan codes of the extended keys, the one statement of them that every key decoder
// uses.

// The scan codes of one extended key: alone and with Shift, Ctrl or Alt held. The cursor
// keys give their plain code with Shift, as on the PC.
struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr Scans kUp{72, 72, 141, 152};
constexpr Scans kDown{80, 80, 145, 160};
constexpr Scans kRight{77, 77, 116, 157};
constexpr Scans kLeft{75, 75, 115, 155};
constexpr Scans kHome{71, 71, 119, 151};
constexpr Scans kEnd{79, 79, 117, 159};
constexpr Scans kPgUp{73, 73, 132, 153};
constexpr Scans kPgDn{81, 81, 118, 161};
constexpr Scans kIns{82, 82, 146, 162};
constexpr Scans kDel{83, 83, 147, 163};
constexpr Scans FunctionKey(int n) {  // F1 to F10
  return Scans{static_cast<std::uint8_t>(58 + n), static_cast<std::uint8_t>(83 + n),
               static_cast<std::uint8_t>(93 + n), static_cast<std::uint8_t>(103 + n)};
}
constexpr Scans kF11{133, 135, 137, 139};
constexpr Scans kF12{134, 136, 138, 140};

constexpr std::uint8_t kShiftTab = 15;

enum class Mod { kNone, kShift, kCtrl, kAlt };

inline std::uint8_t ScanWith(const Scans& s, Mod mod) {
  switch (mod) {
    case Mod::kShift:
      return s.shift;
    case Mod::kCtrl:
      return s.ctrl;
    case Mod::kAlt:
      return s.alt;
    case Mod::kNone:
      break;
  }
  return s.plain;
}

// The scan code that an Alt combination of a letter, a digit, "-" or "=" gives.
std::optional<std::uint8_t> AltScan(char c);

}  // namespace vellicor

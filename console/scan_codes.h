#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"

namespace vellicor {

// The PC's extended keys with their modifiers, by the scan codes that keys.h names: the one
// table of them that every key decoder uses.

// The scan codes of one extended key: alone and with Shift, Ctrl or Alt held. The cursor
// keys give their plain code with Shift, as on the PC.
struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr Scans kUp{scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp};
constexpr Scans kDown{scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown};
constexpr Scans kRight{scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight};
constexpr Scans kLeft{scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
constexpr Scans kHome{scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome};
constexpr Scans kEnd{scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
constexpr Scans kPgUp{scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp};
constexpr Scans kPgDn{scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn};
constexpr Scans kIns{scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns};
constexpr Scans kDel{scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel};
constexpr Scans FunctionKey(int n) {  // F1 to F10
  const auto up = static_cast<std::uint8_t>(n - 1);
  return Scans{
      static_cast<std::uint8_t>(scan::kF1 + up), static_cast<std::uint8_t>(scan::kShiftF1 + up),
      static_cast<std::uint8_t>(scan::kCtrlF1 + up), static_cast<std::uint8_t>(scan::kAltF1 + up)};
}
constexpr Scans kF11{scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
constexpr Scans kF12{scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};

enum class Mod { kNone, kShift, kCtrl, kAlt };

// The modifier keys held with a key, as a terminal or the console reports them.
struct HeldModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The PC knows one modifier per key: Ctrl goes before Alt, Alt before Shift.
Mod OneModifier(HeldModifiers held);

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

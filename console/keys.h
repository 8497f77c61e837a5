#pragma once

// The key codes of the PC keyboard, named once: the character codes of the ordinary keys
// the program acts on, and the scan codes that follow code 0 in an extended key's text.

#include <cstdint>
#include <string>

namespace vellicor {

inline constexpr char kBackspaceKey = 8;
inline constexpr char kTabKey = 9;
inline constexpr char kEnterKey = 13;
inline constexpr char kEscKey = 27;

// Ctrl and a letter, or one of "@[\]^_": the codes 0 to 31.
constexpr char CtrlKey(char c) { return static_cast<char>(c & 0x1F); }

// The key text of an extended key: code 0 and the scan code.
inline std::string ExtendedKey(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

namespace scan {

inline constexpr std::uint8_t kCtrlBreak = 0;
inline constexpr std::uint8_t kCtrlAt = 3;  // Ctrl+@, Ctrl+Space
inline constexpr std::uint8_t kAltBackspace = 14;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kAltEnter = 28;
inline constexpr std::uint8_t kAltTab = 165;

// Alt and a letter: the keyboard's letter rows start at Q, A and Z. Alt and the digits 1 to
// 9, then 0, "-" and "=": one code after the other.
inline constexpr std::uint8_t kAltQ = 16;
inline constexpr std::uint8_t kAltA = 30;
inline constexpr std::uint8_t kAltZ = 44;
inline constexpr std::uint8_t kAlt1 = 120;
inline constexpr std::uint8_t kAlt0 = 129;
inline constexpr std::uint8_t kAltMinus = 130;
inline constexpr std::uint8_t kAltEquals = 131;

// F1 to F10 count up from these, alone and with Shift, Ctrl or Alt.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kShiftF1 = 84;
inline constexpr std::uint8_t kCtrlF1 = 94;
inline constexpr std::uint8_t kAltF1 = 104;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139;
inline constexpr std::uint8_t kAltF12 = 140;

// The cursor block, alone and with Ctrl or Alt; with Shift it gives its plain codes.
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kCtrlUp = 141;
inline constexpr std::uint8_t kCtrlDown = 145;
inline constexpr std::uint8_t kCtrlIns = 146;
inline constexpr std::uint8_t kCtrlDel = 147;
inline constexpr std::uint8_t kAltHome = 151;
inline constexpr std::uint8_t kAltUp = 152;
inline constexpr std::uint8_t kAltPgUp = 153;
inline constexpr std::uint8_t kAltLeft = 155;
inline constexpr std::uint8_t kAltRight = 157;
inline constexpr std::uint8_t kAltEnd = 159;
inline constexpr std::uint8_t kAltDown = 160;
inline constexpr std::uint8_t kAltPgDn = 161;
inline constexpr std::uint8_t kAltIns = 162;
inline constexpr std::uint8_t kAltDel = 163;

}  // namespace scan
}  // namespace vellicor

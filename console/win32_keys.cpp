#include "console/win32_keys.h"

#include "console/codepage437.h"
#include "console/scan_codes.h"
#include "console/win32_api.h"

namespace vellicor {

namespace {

struct VirtualKey {
  std::uint16_t key;
  Scans scans;
};

// The extended keys by their virtual key: the cursor block and the numeric pad with Num Lock
// off give the same ones, as on the PC.
constexpr VirtualKey kExtendedKeys[] = {
    {VK_UP, kUp},
    {VK_DOWN, kDown},
    {VK_LEFT, kLeft},
    {VK_RIGHT, kRight},
    {VK_HOME, kHome},
    {VK_END, kEnd},
    {VK_PRIOR, kPgUp},
    {VK_NEXT, kPgDn},
    {VK_INSERT, kIns},
    {VK_DELETE, kDel},
    {VK_F1, FunctionKey(1)},
    {VK_F2, FunctionKey(2)},
    {VK_F3, FunctionKey(3)},
    {VK_F4, FunctionKey(4)},
    {VK_F5, FunctionKey(5)},
    {VK_F6, FunctionKey(6)},
    {VK_F7, FunctionKey(7)},
    {VK_F8, FunctionKey(8)},
    {VK_F9, FunctionKey(9)},
    {VK_F10, FunctionKey(10)},
    {VK_F11, kF11},
    {VK_F12, kF12},
};

// Keys that are characters of their own, for consoles that leave the character out (wine's
// console on a Unix terminal gives Esc so).
struct ControlKey {
  std::uint16_t key;
  char character;
};
constexpr ControlKey kControlKeys[] = {
    {VK_ESCAPE, kEscKey}, {VK_RETURN, kEnterKey}, {VK_BACK, kBackspaceKey}, {VK_TAB, kTabKey}};

constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr char kBreak = 3;  // Ctrl+Break, read by the line editor like Ctrl+C

Mod ModOf(std::uint32_t state) {
  return OneModifier({.shift = (state & SHIFT_PRESSED) != 0,
                      .alt = (state & kAlt) != 0,
                      .ctrl = (state & kCtrl) != 0});
}

// The character of the key itself for an Alt combination, which types none.
char AltCharacter(std::uint16_t virtual_key) {
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9'))
    return static_cast<char>(virtual_key);
  if (virtual_key == VK_OEM_MINUS) return '-';
  if (virtual_key == VK_OEM_PLUS) return '=';
  return 0;
}

DecodedKey Typed(char16_t character) {
  if (character < 0x80) return {std::string(1, static_cast<char>(character)), false};
  if (const auto byte = UnicodeToCp437(character)) {
    return {std::string(1, static_cast<char>(*byte)), false};
  }
  return {"", true};
}

}  // namespace

std::optional<DecodedKey> DecodeConsoleKey(const ConsoleKeyPress& press) {
  const Mod mod = ModOf(press.control_state);
  for (const auto& k : kExtendedKeys) {
    if (k.key == press.virtual_key) return DecodedKey{ExtendedKey(ScanWith(k.scans, mod)), false};
  }
  if (press.virtual_key == VK_CANCEL) return DecodedKey{std::string(1, kBreak), false};
  if (press.virtual_key == VK_TAB && mod == Mod::kShift) {
    return DecodedKey{ExtendedKey(scan::kShiftTab), false};
  }
  // AltGr arrives as Ctrl and right Alt together, so it counts as Ctrl and types its
  // character below.
  if (mod == Mod::kAlt) {
    if (const auto scan = AltScan(AltCharacter(press.virtual_key))) {
      return DecodedKey{ExtendedKey(*scan), false};
    }
  }
  if (press.character != 0) return Typed(press.character);
  for (const auto& k : kControlKeys) {
    if (k.key == press.virtual_key) return DecodedKey{std::string(1, k.character), false};
  }
  return std::nullopt;
}

}  // namespace vellicor

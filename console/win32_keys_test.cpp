/*
 * Feeds made-up key events to DecodeConsoleKey and compares the decoded keys, so no console is
 * needed. The first test walks a table of events that covers typed characters, extended keys with
 * their modifiers, a refused character and keys that are ignored. The second carries a decoded key
 * on into ApplyKey, to show what line editing does with a control code that the decoder lets
 * through.
 */
#include "console/win32_keys.h"

#include <gtest/gtest.h>

#include "console/line_editing.h"
#include "console/win32_api.h"

namespace vellicor {
namespace {

TEST(ConsoleKeyTest, KeyPressesGiveThePcKeyTexts) {
  struct Case {
    const char* name;
    ConsoleKeyPress press;
    // Three outcomes: a key text, an empty text with the refused flag set, or std::nullopt for a
    // press to be ignored.
    std::optional<DecodedKey> key;
  };
  const auto text = [](std::string t) { return std::optional<DecodedKey>({std::move(t), false}); };
  // Takes an int so that the rows can give plain decimal numbers; the largest, 152, still fits the
  // byte.
  const auto extended = [](int scan) {
    return std::optional<DecodedKey>({ExtendedKey(static_cast<std::uint8_t>(scan)), false});
  };
  // A press lists virtual key, scan code, character and control state. DecodeConsoleKey does not
  // read the scan code, so the expected number comes from the virtual key and the modifiers:
  // VK_LEFT with Ctrl gives 115 although the event carries 75. Extended keys are matched before
  // the character is looked at, which is why Del with character 127 still gives 83.
  const Case kCases[] = {
      {"letter", {'X', 45, u'x', 0}, text("x")},
      {"capital", {'X', 45, u'X', SHIFT_PRESSED}, text("X")},
      {"Enter", {VK_RETURN, 28, 13, 0}, text("\r")},
      {"Esc", {VK_ESCAPE, 1, 27, 0}, text("\x1b")},
      {"Esc without its character", {VK_ESCAPE, 1, 0, 0}, text("\x1b")},
      {"Backspace", {VK_BACK, 14, 8, 0}, text("\b")},
      {"Tab", {VK_TAB, 15, 9, 0}, text("\t")},
      {"Ctrl+C is a key", {'C', 46, 3, LEFT_CTRL_PRESSED}, text("\x03")},
      {"Ctrl+Break is a key", {VK_CANCEL, 70, 3, RIGHT_CTRL_PRESSED | ENHANCED_KEY}, text("\x03")},
      {"PC character", {0, 0, u'\u00FC', 0}, text("\x81")},
      {"character the set lacks", {0, 0, u'\u20AC', 0}, DecodedKey{"", true}},
      {"AltGr types its character",
       {'Q', 16, u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED},
       text("@")},
      {"Left", {VK_LEFT, 75, 0, ENHANCED_KEY}, extended(75)},
      {"Left on the pad, Num Lock off", {VK_LEFT, 75, 0, 0}, extended(75)},
      {"Shift+Left", {VK_LEFT, 75, 0, SHIFT_PRESSED}, extended(75)},
      {"Ctrl+Left", {VK_LEFT, 75, 0, LEFT_CTRL_PRESSED}, extended(115)},
      {"Ctrl+Right", {VK_RIGHT, 77, 0, RIGHT_CTRL_PRESSED}, extended(116)},
      {"Ctrl+End", {VK_END, 79, 0, LEFT_CTRL_PRESSED}, extended(117)},
      {"Ctrl+Home", {VK_HOME, 71, 0, LEFT_CTRL_PRESSED}, extended(119)},
      {"Alt+Up", {VK_UP, 72, 0, LEFT_ALT_PRESSED}, extended(152)},
      {"Ctrl+Alt+Left counts as Ctrl",
       {VK_LEFT, 75, 0, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED | ENHANCED_KEY},
       extended(115)},
      {"Ctrl+Alt+Shift+Right counts as Ctrl",
       {VK_RIGHT, 77, 0, RIGHT_CTRL_PRESSED | RIGHT_ALT_PRESSED | SHIFT_PRESSED | ENHANCED_KEY},
       extended(116)},
      {"Ctrl+Alt+F1 counts as Ctrl",
       {VK_F1, 59, 0, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED},
       extended(94)},
      {"Ctrl+Alt+Del counts as Ctrl",
       {VK_DELETE, 83, 0, RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | ENHANCED_KEY},
       extended(147)},
      {"Ins", {VK_INSERT, 82, 0, 0}, extended(82)},
      {"Del with its character", {VK_DELETE, 83, 127, 0}, extended(83)},
      {"F1", {VK_F1, 59, 0, 0}, extended(59)},
      {"Shift+F1", {VK_F1, 59, 0, SHIFT_PRESSED}, extended(84)},
      {"F10", {VK_F10, 68, 0, 0}, extended(68)},
      {"F11", {VK_F11, 87, 0, 0}, extended(133)},
      {"Ctrl+F12", {VK_F12, 88, 0, LEFT_CTRL_PRESSED}, extended(138)},
      {"Shift+Tab", {VK_TAB, 15, 9, SHIFT_PRESSED}, extended(15)},
      {"Alt+X", {'X', 45, 0, LEFT_ALT_PRESSED}, extended(45)},
      {"Alt+X with its character", {'X', 45, u'x', LEFT_ALT_PRESSED}, extended(45)},
      {"Alt+1", {'1', 2, 0, LEFT_ALT_PRESSED}, extended(120)},
      {"Alt+=", {VK_OEM_PLUS, 13, 0, LEFT_ALT_PRESSED}, extended(131)},
      {"Shift alone", {VK_SHIFT, 42, 0, SHIFT_PRESSED}, std::nullopt},
      {"Alt alone", {VK_MENU, 56, 0, LEFT_ALT_PRESSED}, std::nullopt},
      {"Caps Lock", {VK_CAPITAL, 58, 0, CAPSLOCK_ON}, std::nullopt},
  };
  for (const Case& c : kCases) {
    // The rows share one EXPECT_EQ, so the name tells which of them failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeConsoleKey(c.press), c.key);
  }
}

// Ctrl+Z's code 26 would end the file for the game: in a line it rings and types nothing.
TEST(ConsoleKeyTest, CtrlZTypesNothingInALine) {
  // No key table holds 'Z' and Ctrl is not Alt, so character 26 passes through as an ordinary
  // one-byte text; the refusal has to come from ApplyKey.
  const std::optional<DecodedKey> key = DecodeConsoleKey({'Z', 44, 26, LEFT_CTRL_PRESSED});
  ASSERT_TRUE(key.has_value());
  LineEdit edit{"ab", 2, false};
  const KeyEffect effect = ApplyKey(edit, key->key);
  EXPECT_TRUE(effect.bell);
  EXPECT_FALSE(effect.changed_from.has_value());
  EXPECT_EQ(edit.line, "ab");
  EXPECT_EQ(edit.pos, 2u);
}

}  // namespace
}  // namespace vellicor

#include "testing/key_script.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace vellicor::testing {

namespace {

std::string Extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

}  // namespace

std::string NamedKey(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> kNames = {
      {"Enter", "\r"},
      {"Esc", "\x1b"},
      {"Backspace", "\b"},
      {"Tab", "\t"},
      {"CtrlC", "\x03"},
      {"F1", Extended(59)},
      {"F2", Extended(60)},
      {"F3", Extended(61)},
      {"F4", Extended(62)},
      {"F5", Extended(63)},
      {"F6", Extended(64)},
      {"F7", Extended(65)},
      {"F8", Extended(66)},
      {"F9", Extended(67)},
      {"F10", Extended(68)},
      {"F11", Extended(133)},
      {"F12", Extended(134)},
      {"Home", Extended(71)},
      {"Up", Extended(72)},
      {"PgUp", Extended(73)},
      {"Left", Extended(75)},
      {"Right", Extended(77)},
      {"End", Extended(79)},
      {"Down", Extended(80)},
      {"PgDn", Extended(81)},
      {"Ins", Extended(82)},
      {"Del", Extended(83)},
      {"CtrlLeft", Extended(115)},
      {"CtrlRight", Extended(116)},
      {"CtrlEnd", Extended(117)},
      {"CtrlPgDn", Extended(118)},
      {"CtrlHome", Extended(119)},
      {"CtrlPgUp", Extended(132)},
  };
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  if (name.size() == 5 && name.substr(0, 4) == "Ctrl") {
    const char letter = name[4];
    if (letter >= 'A' && letter <= 'Z') return std::string(1, static_cast<char>(letter - 'A' + 1));
  }
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

std::vector<std::string> KeysOf(std::string_view text) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed {");
      keys.push_back(NamedKey(text.substr(i + 1, close - i - 1)));
      i = close;
    } else {
      keys.emplace_back(1, text[i]);
    }
  }
  return keys;
}

KeyScript& KeyScript::Type(std::string_view text) {
  strokes_.push_back(Stroke{KeysOf(text), false});
  return *this;
}

KeyScript& KeyScript::Line(std::string_view text) {
  Stroke stroke{KeysOf(text), false};
  stroke.keys.emplace_back("\r");
  strokes_.push_back(stroke);
  return *this;
}

KeyScript& KeyScript::Keys(std::string_view text) {
  for (auto& key : KeysOf(text)) strokes_.push_back(Stroke{{key}, false});
  return *this;
}

KeyScript& KeyScript::Ahead(std::string_view text) {
  strokes_.push_back(Stroke{KeysOf(text), true});
  return *this;
}

KeyScript& KeyScript::Add(Stroke stroke) {
  strokes_.push_back(std::move(stroke));
  return *this;
}

}  // namespace vellicor::testing

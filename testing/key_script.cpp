/*
 * Turns readable key text into the strokes that a fake terminal plays. KeysOf cuts a text into
 * keys and asks NamedKey for the braced names; the KeyScript methods pack those keys into strokes,
 * append them in the order of the calls and return the script, so that calls can be chained. The
 * grouping is what sets the methods apart: one stroke for a whole text, or one stroke per key.
 */
#include "testing/key_script.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "console/keys.h"

namespace vellicor::testing {

std::string NamedKey(std::string_view name) {
  // Built on the first call and kept for later ones. std::less<> lets find() take the string_view
  // without making a string of it.
  static const std::map<std::string, std::string, std::less<>> kNames = [] {
    std::map<std::string, std::string, std::less<>> names = {
        {"Enter", std::string(1, kEnterKey)},
        {"Esc", std::string(1, kEscKey)},
        {"Backspace", std::string(1, kBackspaceKey)},
        {"Tab", std::string(1, kTabKey)},
        {"CtrlC", std::string(1, CtrlKey('C'))},
        {"F11", ExtendedKey(scan::kF11)},
        {"F12", ExtendedKey(scan::kF12)},
        {"Home", ExtendedKey(scan::kHome)},
        {"Up", ExtendedKey(scan::kUp)},
        {"PgUp", ExtendedKey(scan::kPgUp)},
        {"Left", ExtendedKey(scan::kLeft)},
        {"Right", ExtendedKey(scan::kRight)},
        {"End", ExtendedKey(scan::kEnd)},
        {"Down", ExtendedKey(scan::kDown)},
        {"PgDn", ExtendedKey(scan::kPgDn)},
        {"Ins", ExtendedKey(scan::kIns)},
        {"Del", ExtendedKey(scan::kDel)},
        {"CtrlLeft", ExtendedKey(scan::kCtrlLeft)},
        {"CtrlRight", ExtendedKey(scan::kCtrlRight)},
        {"CtrlEnd", ExtendedKey(scan::kCtrlEnd)},
        {"CtrlPgDn", ExtendedKey(scan::kCtrlPgDn)},
        {"CtrlHome", ExtendedKey(scan::kCtrlHome)},
        {"CtrlPgUp", ExtendedKey(scan::kCtrlPgUp)},
    };
    // F1 to F10 have codes that follow each other.
    for (int n = 1; n <= 10; ++n) {
      std::string name(1, 'F');
      name += std::to_string(n);
      // The sum is an int, hence the cast. F1 gives kF1 + 0 and F10 gives kF1 + 9.
      names.emplace(name, ExtendedKey(static_cast<std::uint8_t>(scan::kF1 + n - 1)));
    }
    return names;
  }();
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  // Reached when the table has no such name, so "CtrlEnd" is already answered. "CtrlA" passes
  // here; "Ctrla" and "CtrlAB" fall through to the throw.
  if (name.size() == 5 && name.substr(0, 4) == "Ctrl") {
    const char letter = name[4];
    if (letter >= 'A' && letter <= 'Z') return std::string(1, CtrlKey(letter));
  }
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

std::vector<std::string> KeysOf(std::string_view text) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "{" opens a name wherever it stands, so a literal one has to go through Add. A "}" outside
    // a name is an ordinary key, and "{}" throws as an unknown name.
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed {");
      keys.push_back(NamedKey(text.substr(i + 1, close - i - 1)));
      // Stops on the brace, and the loop's ++i steps past it: in "a{Up}b" the braces are at 1 and
      // 4, the name is the 2 characters from 2, and the next key is read at 5.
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
  // Enter joins the stroke of the text instead of getting its own; an empty text leaves a stroke
  // of Enter alone.
  stroke.keys.emplace_back("\r");
  strokes_.push_back(stroke);
  return *this;
}

KeyScript& KeyScript::Keys(std::string_view text) {
  // An empty text adds no stroke here, while Type would add one without keys.
  for (auto& key : KeysOf(text)) strokes_.push_back(Stroke{{key}, false});
  return *this;
}

KeyScript& KeyScript::WhileFolderWaits(std::string_view text) {
  for (auto& key : KeysOf(text)) strokes_.push_back(Stroke{{key}, false, true});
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

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testing/fake_terminal.h"

namespace vellicor::testing {

// The key text of a named key: "Enter", "Esc", "Backspace", "Tab", "F1".."F12", "Home",
// "End", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Ins", "Del", "CtrlLeft",
// "CtrlRight", "CtrlEnd", "CtrlHome", "CtrlPgDn", "CtrlPgUp", "CtrlC", or "Ctrl" + a letter.
std::string NamedKey(std::string_view name);

// Splits text into key texts: each character is a key; "{Name}" is a named key.
std::vector<std::string> KeysOf(std::string_view text);

// Builds the keyboard script of a session.
class KeyScript {
 public:
  // One stroke holding every key of the text ("{Name}" for named keys).
  KeyScript& Type(std::string_view text);
  // One stroke: the text and Enter.
  KeyScript& Line(std::string_view text);
  // One stroke per key of the text: each waits for the program's next key wait.
  KeyScript& Keys(std::string_view text);
  // One stroke per key of the text, each typed while the run waits for another run's turn
  // in the folder.
  KeyScript& WhileFolderWaits(std::string_view text);
  // A stroke typed ahead, before the program waits.
  KeyScript& Ahead(std::string_view text);
  // A stroke of key texts taken as they are (no "{Name}").
  KeyScript& Add(Stroke stroke);

  const std::vector<Stroke>& strokes() const { return strokes_; }

 private:
  std::vector<Stroke> strokes_;
};

}  // namespace vellicor::testing

#pragma once

// The line editor's rules without a screen: what one key does to the line being typed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

inline constexpr std::size_t kMaxLineLength = 255;

// The line being typed; it lives for one ReadLine.
struct LineEdit {
  std::string line;
  std::size_t pos = 0;  // the editing position, 0 to the line's length
  bool insert = false;
};

// What one key did to the line.
struct KeyEffect {
  std::optional<std::size_t> changed_from;  // first position whose character changed
  bool bell = false;
  bool enter = false;
  bool brk = false;
};

// Whether the key of this character code is typed into the line, rather than editing it.
bool IsTypedCharacter(char c);

// Applies one key text (one character, or code 0 and a scan code) to the line.
KeyEffect ApplyKey(LineEdit& edit, std::string_view key);

}  // namespace vellicor

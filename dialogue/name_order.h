#pragma once

#include <algorithm>
#include <string_view>

namespace vellicor {

// The order of the saved-file list: character by character on the codes 0 to 255 (never on
// signed characters), the first difference decides, and a name that begins another comes
// before it.
inline bool ByteCodeLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace vellicor

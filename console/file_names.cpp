#include <string_view>

#include "console/ascii_case.h"
#include "console/files.h"

namespace vellicor {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy matching that returns to the last "*" on a mismatch: linear in practice, and
  // never exponential.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool IsHostFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
#ifdef _WIN32
  // Besides the separators, Windows keeps these for devices, streams and wildcards; a name
  // with one of them would reach another file than the one named, or none.
  constexpr std::string_view kNotInNames{"/\\:*?\"<>|"};
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
#else
  constexpr std::string_view kNotInNames{"/\0", 2};
#endif
  return name.find_first_of(kNotInNames) == std::string_view::npos;
}

}  // namespace vellicor

#include "banks/sheet_rows.h"

#include <charconv>

namespace vellicor {

std::string CellName(int row, int column) {
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

std::string GeneralNumber(double value) {
  if (value == 0) return "0";  // also -0
  // Fifteen digits, as many as a double keeps exactly: 0.1 + 0.2 shows as 0.3. The same
  // conversion on both systems (their printf differ in the exponent's digits).
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
  return std::string(text, end);
}

}  // namespace vellicor

/*
 * Reads screen rows without their trailing blanks and compares them with the rows a test expects.
 */
#include "testing/screen_rows.h"

#include <gtest/gtest.h>

namespace vellicor::testing {

std::string RowOf(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::map<int, std::string> RowsFrom(int first, const std::vector<std::string>& lines) {
  std::map<int, std::string> rows;
  for (const std::string& line : lines) rows[first++] = line;
  return rows;
}

void ExpectRows(const Screen& screen, const std::map<int, std::string>& rows, OtherRows others) {
  for (int row = 1; row <= kRows; ++row) {
    const auto it = rows.find(row);
    if (it == rows.end() && others == OtherRows::kAnything) continue;
    // EXPECT_EQ lets the loop go on, so one run reports all the rows that differ. Only the
    // screen's side is trimmed: expected text must not end in blanks.
    EXPECT_EQ(RowOf(screen, row), it == rows.end() ? "" : it->second) << "row " << row << "\n"
                                                                      << screen.Dump();
  }
}

}  // namespace vellicor::testing

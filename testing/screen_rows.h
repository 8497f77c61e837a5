#pragma once

#include <map>
#include <string>
#include <vector>

#include "console/screen.h"

namespace vellicor::testing {

// Row text of a screen with trailing blanks removed.
std::string RowOf(const Screen& screen, int row);

// Rows numbered from `first` on, one for each line.
std::map<int, std::string> RowsFrom(int first, const std::vector<std::string>& lines);

// What the rows not given to ExpectRows must show.
enum class OtherRows { kBlank, kAnything };

// Each given row shows its text (trailing blanks dropped); a failure names the row and
// prints the screen.
void ExpectRows(const Screen& screen, const std::map<int, std::string>& rows,
                OtherRows others = OtherRows::kBlank);

}  // namespace vellicor::testing

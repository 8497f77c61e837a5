#pragma once

// The names a bank's header row may give its columns: ours (csv_reader.h's ColumnName) and the
// common ones of other templates ("Option A", "Correct answer", "Explanation", ...), case and
// blanks aside.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The column of each name of a header row (csv_reader.h's column numbers), nothing for a name
// that is none. "answer" alone names the correct answer, unless another name of the row is an
// answer's by that word ("answer 1", "answer B").
std::vector<std::optional<int>> HeaderColumns(std::span<const std::string> names);

// Whether a header may give this name to a column.
bool IsColumnName(std::string_view name);

// The names taken, for the problem of an unknown column.
std::string ColumnNamesTaken();

}  // namespace vellicor

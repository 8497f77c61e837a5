#pragma once

// The separator of a CSV bank, decided by its first line: the comma, the semicolon or the
// tab that splits the header row into names of columns, else the one it holds most often
// outside quotes. A spreadsheet's "sep=X" first line names it and is no header row.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

struct CsvSeparator {
  char separator = ',';   // ',', ';' or '\t'
  bool sep_line = false;  // the first line was "sep=X": the header row is the next one
};

// `first_line`: the bank's first line, without its line end. `is_column_name`: whether a
// header field (unquoted, blanks kept) names a column. Nothing when a "sep=" line names
// another separator.
std::optional<CsvSeparator> SeparatorOf(
    std::string_view first_line, const std::function<bool(std::string_view)>& is_column_name);

// The problem when SeparatorOf gives nothing.
std::string SeparatorLineProblem(std::string_view first_line);

}  // namespace vellicor

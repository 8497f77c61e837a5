/*
 * Picks the comma, the semicolon or the tab for a bank from its first line alone. A "sep=" line is
 * settled first, since it is the one case that can fail. Any other line is split by each candidate
 * in turn: a split into nothing but column names wins over any count, and the count of separators
 * outside quotes is the fallback.
 */
#include "banks/csv_separator.h"

#include <array>
#include <vector>

#include "console/ascii_case.h"

namespace vellicor {

namespace {

// In the order that wins a tie.
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
constexpr std::string_view kSepPrefix = "sep=";

// The fields of a line split at `separator` outside quotes, each unquoted, and how often the
// separator stands outside quotes.
std::vector<std::string> Fields(std::string_view line, char separator, int& count) {
  std::vector<std::string> fields(1);
  count = 0;
  bool quoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (at + 1 < line.size() && line[at + 1] == '"') {
        fields.back() += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      ++count;
      // A quote opens quoted text only at the start of a field, and blanks before it are dropped;
      // further in, it is kept as a plain character, so a"b stays as it is.
      fields.emplace_back();
    } else if (c == '"' && fields.back().find_first_not_of(' ') == std::string::npos) {
      fields.back().clear();
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The separator a "sep=X" line names (quoted or not); nothing for another line or another
// separator, which `is_sep_line` tells apart.
std::optional<char> SepLine(std::string_view line, bool& is_sep_line) {
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
    line = line.substr(1, line.size() - 2);
  // The length must match exactly: "sep=" and "sep=;;" are ordinary lines, which the count then
  // decides.
  is_sep_line = line.size() == kSepPrefix.size() + 1 &&
                EqualsIgnoringCase(line.substr(0, kSepPrefix.size()), kSepPrefix);
  if (!is_sep_line) return std::nullopt;
  for (const char separator : kSeparators) {
    if (line.back() == separator) return separator;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CsvSeparator> SeparatorOf(
    std::string_view first_line, const std::function<bool(std::string_view)>& is_column_name) {
  bool is_sep_line = false;
  if (const std::optional<char> named = SepLine(first_line, is_sep_line))
    return CsvSeparator{*named, true};
  if (is_sep_line) return std::nullopt;
  char best_named = '\0', most_often = kSeparators.front();
  std::size_t best_fields = 0;
  int most = 0;
  for (const char separator : kSeparators) {
    int count = 0;
    const std::vector<std::string> fields = Fields(first_line, separator, count);
    // One field is no split: "question" alone is a column name under each separator and tells them
    // apart by nothing.
    bool all_named = fields.size() >= 2;
    for (const std::string& field : fields) all_named = all_named && is_column_name(field);
    if (all_named && fields.size() > best_fields) {
      best_named = separator;
      best_fields = fields.size();
    }
    // Only a higher count replaces the leader, so "a;b,c", with one of each, stays with the comma.
    if (count > most) {
      most_often = separator;
      most = count;
    }
  }
  return CsvSeparator{best_named != '\0' ? best_named : most_often, false};
}

std::string SeparatorLineProblem(std::string_view first_line) {
  return "the first line \"" + std::string(first_line) +
         "\" names a separator that is not taken: a comma, a semicolon or a tab";
}

}  // namespace vellicor

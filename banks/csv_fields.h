#pragma once

// CSV as spreadsheets save it, read in one pass: fields quoted or not, doubled quotes, line
// breaks inside quoted fields, lines ended by LF, CR LF or CR alone, the separator a comma, a
// semicolon or a tab as the first line shows it (csv_separator.h), which a "sep=X" line
// names instead of being a row. A field is kept up to a size no question comes near, so that
// no bank costs more memory than one row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellicor {

class CsvFieldReader {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    // A field, its line breaks made "\n", the bank line it begins on and the column of its
    // first byte on that line (in bytes, from 1: the characters are counted only where a
    // message needs them). The text may be taken (swapped out); the reader empties what it
    // gets back.
    virtual void Cell(std::string& text, int line, int column) = 0;
    virtual void RowEnd() = 0;
    virtual void Problem(int line, const std::string& message) = 0;
    // Whether a field of the first line names a column, which tells its separator.
    virtual bool NamesColumn(std::string_view field) const = 0;
  };

  explicit CsvFieldReader(Handler& handler) : handler_(handler) {}
  void Feed(std::string_view bytes);
  void Finish();

 private:
  enum class State { kCellStart, kUnquoted, kQuoted, kQuoteInQuoted };
  // Keeps the first line until its separator can be told, then reads on.
  void FeedFirstLine(std::string_view bytes);
  void DecideSeparator(bool last);
  void FeedRows(std::string_view bytes);
  void Take(char c);
  void Append(std::string_view run);
  void EndCell();
  void EndRow();
  void LineBreak();
  // The column of the byte at `at` of the bytes being read.
  int ColumnAt(std::size_t at) const { return static_cast<int>(fed_ + at - line_start_) + 1; }

  Handler& handler_;
  State state_ = State::kCellStart;
  bool Separates(char c) const { return c == separator_; }
  bool Special(char c) const { return c == '"' || c == '\r' || c == '\n' || c == separator_; }

  bool separator_known_ = false;
  bool refused_ = false;       // a "sep=" line named a separator not taken
  bool sep_line_end_ = false;  // the line end of a "sep=" line comes next
  std::string first_line_;     // the bytes up to the first line's end, while it is not known
  char separator_ = ',';
  bool carriage_return_ = false;
  int line_ = 1;
  int cell_line_ = 1;
  int cell_column_ = 1;
  // The bytes fed before those being read, and where in all of them the line begins.
  std::uint64_t fed_ = 0;
  std::uint64_t line_start_ = 0;
  std::size_t next_ = 0;  // the byte after the one Take is given
  std::string cell_;
  bool cell_too_long_ = false;
  bool row_has_cells_ = false;
};

}  // namespace vellicor

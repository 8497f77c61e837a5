#pragma once

// CSV as spreadsheets save it, read in one pass: fields quoted or not, doubled quotes, line
// breaks inside quoted fields, the separator a comma or a semicolon (the first of them in
// the header row decides). A field is kept up to a size no question comes near, so that no
// bank costs more memory than one row.

#include <cstddef>
#include <string>
#include <string_view>

namespace vellicor {

class CsvReader {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    // A field, its line breaks made "\n", and the bank line it begins on. The text may be
    // taken (swapped out); the reader empties what it gets back.
    virtual void Cell(std::string& text, int line) = 0;
    virtual void RowEnd() = 0;
    virtual void Problem(int line, const std::string& message) = 0;
  };

  explicit CsvReader(Handler& handler) : handler_(handler) {}
  void Feed(std::string_view bytes);
  void Finish();

 private:
  enum class State { kCellStart, kUnquoted, kQuoted, kQuoteInQuoted };
  void Take(char c);
  void Append(std::string_view run);
  void EndCell();
  void EndRow();
  void LineBreak();

  Handler& handler_;
  State state_ = State::kCellStart;
  static constexpr char kSeparatorNotKnown = '\0';  // before the header row shows it
  bool Separates(char c) const;

  char separator_ = kSeparatorNotKnown;
  bool first_row_ = true;
  bool carriage_return_ = false;
  int line_ = 1;
  int cell_line_ = 1;
  std::string cell_;
  bool cell_too_long_ = false;
  bool row_has_cells_ = false;
};

}  // namespace vellicor

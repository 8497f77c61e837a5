#include "commands/csv_reader.h"

namespace vellicor {

namespace {

// Far more than a field of nine or sixteen lines of four-byte characters can hold.
constexpr std::size_t kMaxCell = 1 << 14;

}  // namespace

void CsvReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (carriage_return_) {
      carriage_return_ = false;
      // CR LF is one line break; the CR already made it.
      if (c == '\n') continue;
    }
    Take(c);
  }
}

void CsvReader::Take(char c) {
  const bool separates =
      c == separator_ || (separator_ == '\0' && first_row_ && (c == ',' || c == ';'));
  const bool breaks = c == '\n' || c == '\r';
  if (c == '\r') carriage_return_ = true;
  switch (state_) {
    case State::kCellStart:
      cell_line_ = line_;
      if (c == '"') {
        state_ = State::kQuoted;
        return;
      }
      state_ = State::kUnquoted;
      [[fallthrough]];
    case State::kUnquoted:
      if (separates) {
        if (separator_ == '\0') separator_ = c;
        return EndCell();
      }
      if (breaks) {
        EndRow();
        return LineBreak();
      }
      break;
    case State::kQuoted:
      if (c == '"') {
        state_ = State::kQuoteInQuoted;
        return;
      }
      if (breaks) {
        LineBreak();
        c = '\n';
      }
      break;
    case State::kQuoteInQuoted:
      if (c == '"') {
        state_ = State::kQuoted;
        break;
      }
      if (separates) {
        if (separator_ == '\0') separator_ = c;
        return EndCell();
      }
      if (breaks) {
        EndRow();
        return LineBreak();
      }
      handler_.Problem(line_, "a quoted field goes on after its closing quote");
      state_ = State::kUnquoted;
      break;
  }
  if (cell_.size() < kMaxCell) {
    cell_ += c;
  } else {
    cell_too_long_ = true;
  }
}

void CsvReader::LineBreak() { ++line_; }

void CsvReader::EndCell() {
  if (cell_too_long_) handler_.Problem(cell_line_, "a field longer than any question holds");
  handler_.Cell(cell_, cell_line_);
  cell_.clear();
  cell_too_long_ = false;
  row_has_cells_ = true;
  state_ = State::kCellStart;
}

void CsvReader::EndRow() {
  EndCell();
  handler_.RowEnd();
  row_has_cells_ = false;
  if (first_row_ && separator_ == '\0') separator_ = ',';
  first_row_ = false;
}

void CsvReader::Finish() {
  if (state_ == State::kQuoted)
    handler_.Problem(cell_line_, "a quoted field that the bank never closes");
  // A last row without a line break still counts.
  if (state_ != State::kCellStart || row_has_cells_) EndRow();
}

}  // namespace vellicor

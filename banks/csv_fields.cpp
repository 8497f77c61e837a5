#include "banks/csv_fields.h"

#include <algorithm>

#include "banks/byte_words.h"
#include "banks/csv_separator.h"

namespace vellicor {

namespace {

// Far more than a field of nine or sixteen lines of four-byte characters can hold.
constexpr std::size_t kMaxCell = 1 << 14;
// Enough of a first line to tell its separator, however long its names.
constexpr std::size_t kMaxFirstLine = 1 << 14;

}  // namespace

void CsvFieldReader::Feed(std::string_view bytes) {
  if (refused_) return;
  if (!separator_known_) return FeedFirstLine(bytes);
  FeedRows(bytes);
}

void CsvFieldReader::FeedFirstLine(std::string_view bytes) {
  const std::size_t end = bytes.find_first_of("\r\n");
  const std::size_t room = kMaxFirstLine - first_line_.size();
  if (end == std::string_view::npos && bytes.size() < room) {
    first_line_.append(bytes);
    return;
  }
  first_line_.append(bytes.substr(0, std::min(end, room)));
  bytes.remove_prefix(std::min(end, room));
  DecideSeparator(false);
  if (!refused_) FeedRows(bytes);
}

void CsvFieldReader::DecideSeparator(bool last) {
  separator_known_ = true;
  const std::optional<CsvSeparator> separator = SeparatorOf(
      first_line_, [this](std::string_view field) { return handler_.NamesColumn(field); });
  std::string line;
  line.swap(first_line_);
  if (!separator) {
    handler_.Problem(1, SeparatorLineProblem(line));
    refused_ = true;
    return;
  }
  separator_ = separator->separator;
  // A "sep=" line is no row: its line end, still to come, only counts.
  if (separator->sep_line) {
    sep_line_end_ = !last;
    return;
  }
  FeedRows(line);
}

void CsvFieldReader::FeedRows(std::string_view bytes) {
  std::size_t at = 0;
  if (sep_line_end_ && !bytes.empty()) {
    sep_line_end_ = false;
    next_ = 1;
    carriage_return_ = bytes[0] == '\r';
    LineBreak();
    at = 1;
  }
  while (at < bytes.size()) {
    if (carriage_return_) {
      carriage_return_ = false;
      // CR LF is one line break; the CR already made it.
      if (bytes[at] == '\n') {
        line_start_ = fed_ + ++at;
        continue;
      }
    }
    if (state_ == State::kCellStart) {
      // A field that begins with a byte of no meaning to the reader is unquoted, and that
      // byte begins its run.
      if (!Special(bytes[at])) {
        cell_line_ = line_;
        cell_column_ = ColumnAt(at);
        state_ = State::kUnquoted;
      }
    }
    if (state_ == State::kUnquoted || state_ == State::kQuoted) {
      // Most bytes of a field mean nothing to the reader: they are taken as a run, up to a
      // byte that can end it in this state.
      const std::size_t end =
          state_ == State::kQuoted
              ? FindAnyOf(bytes, at, '"', '\r', '\n')
              : FindAnyOf(bytes, at, static_cast<unsigned char>(separator_), '\r', '\n');
      Append(bytes.substr(at, end - at));
      at = end;
      if (at == bytes.size()) break;
    }
    next_ = at + 1;
    const char c = bytes[at++];
    // The separator after a field, the most common byte of all that mean something.
    if (c == separator_ && (state_ == State::kUnquoted || state_ == State::kQuoteInQuoted)) {
      EndCell();
      continue;
    }
    Take(c);
  }
  fed_ += bytes.size();
}

void CsvFieldReader::Append(std::string_view run) {
  const std::size_t room = kMaxCell - std::min(kMaxCell, cell_.size());
  if (run.size() > room) cell_too_long_ = true;
  cell_.append(run.substr(0, room));
}

void CsvFieldReader::Take(char c) {
  const bool separates = Separates(c);
  const bool breaks = c == '\n' || c == '\r';
  if (c == '\r') carriage_return_ = true;
  switch (state_) {
    case State::kCellStart:
      cell_line_ = line_;
      if (c == '"') {
        cell_column_ = ColumnAt(next_);
        state_ = State::kQuoted;
        return;
      }
      cell_column_ = ColumnAt(next_ - 1);
      state_ = State::kUnquoted;
      [[fallthrough]];
    case State::kUnquoted:
      if (separates) return EndCell();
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
      if (separates) return EndCell();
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

void CsvFieldReader::LineBreak() {
  ++line_;
  line_start_ = fed_ + next_;
}

void CsvFieldReader::EndCell() {
  if (cell_too_long_) handler_.Problem(cell_line_, "a field longer than any question holds");
  handler_.Cell(cell_, cell_line_, cell_column_);
  cell_.clear();
  cell_too_long_ = false;
  row_has_cells_ = true;
  state_ = State::kCellStart;
}

void CsvFieldReader::EndRow() {
  EndCell();
  handler_.RowEnd();
  row_has_cells_ = false;
}

void CsvFieldReader::Finish() {
  if (!separator_known_) DecideSeparator(true);
  if (refused_) return;
  if (state_ == State::kQuoted)
    handler_.Problem(cell_line_, "a quoted field that the bank never closes");
  // A last row without a line break still counts.
  if (state_ != State::kCellStart || row_has_cells_) EndRow();
}

}  // namespace vellicor

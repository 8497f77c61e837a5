#include "commands/csv_reader.h"

#include <algorithm>
#include <array>

#include "commands/byte_words.h"

namespace vellicor {

namespace {

// Far more than a field of nine or sixteen lines of four-byte characters can hold.
constexpr std::size_t kMaxCell = 1 << 14;
// Whether a byte can end a field or a row, or a quoted part.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  for (const char c : {',', ';', '"', '\r', '\n'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

}  // namespace

void CsvReader::Feed(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (carriage_return_) {
      carriage_return_ = false;
      // CR LF is one line break; the CR already made it.
      if (bytes[at] == '\n') {
        ++at;
        continue;
      }
    }
    if (state_ == State::kCellStart) {
      // A field that begins with a byte of no meaning to the reader is unquoted, and that
      // byte begins its run.
      const char c = bytes[at];
      if (!kSpecial[static_cast<unsigned char>(c)] && !Separates(c)) {
        cell_line_ = line_;
        state_ = State::kUnquoted;
      }
    }
    if (state_ == State::kUnquoted || state_ == State::kQuoted) {
      // Most bytes of a field mean nothing to the reader: they are taken as a run, up to a
      // byte that can end it in this state.
      std::size_t end = at;
      if (state_ == State::kQuoted) {
        end = FindAnyOf(bytes, at, '"', '\r', '\n');
      } else if (separator_ != kSeparatorNotKnown) {
        end = FindAnyOf(bytes, at, static_cast<unsigned char>(separator_), '\r', '\n');
      } else {
        while (end < bytes.size() && !kSpecial[static_cast<unsigned char>(bytes[end])]) ++end;
      }
      Append(bytes.substr(at, end - at));
      at = end;
      if (at == bytes.size()) break;
    }
    Take(bytes[at++]);
  }
}

bool CsvReader::Separates(char c) const {
  // Before the header row shows the separator, either may be it; no byte stands for "not
  // known", a NUL of the bank no more than any other.
  if (separator_ == kSeparatorNotKnown) return first_row_ && (c == ',' || c == ';');
  return c == separator_;
}

void CsvReader::Append(std::string_view run) {
  const std::size_t room = kMaxCell - std::min(kMaxCell, cell_.size());
  if (run.size() > room) cell_too_long_ = true;
  cell_.append(run.substr(0, room));
}

void CsvReader::Take(char c) {
  const bool separates = Separates(c);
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
        if (separator_ == kSeparatorNotKnown) separator_ = c;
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
        if (separator_ == kSeparatorNotKnown) separator_ = c;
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
  if (first_row_ && separator_ == kSeparatorNotKnown) separator_ = ',';
  first_row_ = false;
}

void CsvReader::Finish() {
  if (state_ == State::kQuoted)
    handler_.Problem(cell_line_, "a quoted field that the bank never closes");
  // A last row without a line break still counts.
  if (state_ != State::kCellStart || row_has_cells_) EndRow();
}

}  // namespace vellicor

#include "banks/csv_reader.h"

#include <algorithm>

#include "banks/byte_words.h"
#include "banks/column_names.h"
#include "banks/file_text.h"
#include "banks/shown_text.h"
#include "console/ascii_case.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// More names than a header row can give without naming a column twice.
constexpr std::size_t kMostNamesKept = std::size_t{4} * kColumnCount;
// Quiz templates put a title and instructions above the header: a row of two cells or fewer
// cannot be a header row, and so many of them are skipped.
constexpr int kMostTitleRows = 20;
constexpr std::size_t kMostTitleCells = 2;
// The slot of the cells of a column left out.
constexpr int kLeftOutSlot = kColumnCount;

int Slot(int column) { return column == kLeftOutColumn ? kLeftOutSlot : column; }

// The unknown column's problem, with the names a header takes.
std::string UnknownColumn(std::string_view name) {
  static const std::string taken = ColumnNamesTaken();
  return "unknown column \"" + Excerpt(name) + "\"; the columns taken: " + taken;
}

}  // namespace

bool IsCsvHeaderRow(std::string_view line) {
  for (const char separator : {',', ';', '\t'}) {
    int named = 0;
    for (std::string_view rest = line;;) {
      const std::size_t end = rest.find(separator);
      std::string_view cell = rest.substr(0, end);
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
      if (!IsColumnName(cell)) {
        named = 0;
        break;
      }
      ++named;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (named >= 2) return true;
  }
  return false;
}

std::string ColumnName(int column) {
  if (column == kQuestionColumn) return "question";
  if (column == kCorrectColumn) return "correct";
  if (column == kCommentColumn) return "comment";
  return "answer " + std::to_string(column - kFirstAnswerColumn + 1);
}

void CsvBankReader::Problem(int line, const std::string& message) {
  row_faulty_ = true;
  handler_.Problem(line, message);
}

bool CsvBankReader::NamesColumn(std::string_view field) const { return IsColumnName(field); }

int CsvBankReader::CharacterColumn(int line, int byte_column) const {
  int following = 0;  // the bytes before the place that go on a sequence
  for (std::size_t p = 0; p < row_fields_; ++p) {
    const Field& field = fields_[Slot(columns_[p])];
    // The part of the field on that line.
    std::string_view part = field.text;
    int at_line = field.line;
    int column = field.column;
    for (std::size_t end; (end = part.find('\n')) != std::string_view::npos;) {
      part.remove_prefix(end + 1);
      ++at_line;
      column = 1;
    }
    if (at_line != line || column >= byte_column) continue;
    part = part.substr(0, static_cast<std::size_t>(byte_column - column));
    following += static_cast<int>(part.size() - Utf8Characters(part));
  }
  return byte_column - following;
}

void CsvBankReader::Cell(std::string& text, int line, int column) {
  if (!header_done_) return TitleOrHeaderCell(text, line);
  if (header_faulty_) return;
  if (position_ == 0) {
    row_line_ = line;
    handler_.QuestionBegins(line);
  }
  if (position_ >= columns_.size()) {
    // Each field past the header's columns that holds text, at its own line.
    if (!text.empty()) Problem(line, "more fields than the header row names");
    ++position_;
    return;
  }
  Field& field = fields_[Slot(columns_[position_++])];
  field.text.swap(text);
  field.line = line;
  field.column = column;
}

namespace {

// What the problem of a header row's first name adds when the name is several parted by a
// character that is no separator of CSV.
std::string OtherSeparatorHint(std::string_view name) {
  for (const char c : {'|', ' ', ':', '/', '^'}) {
    const std::size_t at = name.find(c);
    if (at == std::string_view::npos || at == 0 || !IsColumnName(name.substr(0, at))) continue;
    return std::string("; ") + (c == ' ' ? "a blank" : std::string("`") + c + "`") +
           " parts no columns: the separators taken are a comma, a semicolon and a tab";
  }
  return "";
}

}  // namespace
void CsvBankReader::TitleOrHeaderCell(std::string& text, int line) {
  if (header_row_ || title_rows_ == kMostTitleRows) {
    header_row_ = true;
    return HeaderCell(text, line);
  }
  Field cell;
  cell.text.swap(text);
  cell.line = line;
  title_cells_.push_back(std::move(cell));
  const auto filled = std::count_if(title_cells_.begin(), title_cells_.end(),
                                    [](const Field& f) { return !f.text.empty(); });
  if (static_cast<std::size_t>(filled) <= kMostTitleCells) return;
  // Three cells or more: the header row, whatever its names.
  header_row_ = true;
  for (const Field& f : title_cells_) HeaderCell(f.text, f.line);
  title_cells_.clear();
}

// Whether the row that ended was a title row, skipped.
bool CsvBankReader::TitleRowEnd() {
  if (header_row_) return false;
  const bool named = std::any_of(title_cells_.begin(), title_cells_.end(),
                                 [](const Field& f) { return IsColumnName(f.text); });
  if (!named && title_rows_ < kMostTitleRows) {
    if (title_rows_++ == 0) {
      if (title_cells_.size() > kMostNamesKept) title_cells_.resize(kMostNamesKept + 1);
      first_title_.swap(title_cells_);
    }
    title_cells_.clear();
    return true;
  }
  first_title_ = {};
  // A short row of column names: a header, with the problems of one.
  header_row_ = true;
  for (const Field& f : title_cells_) HeaderCell(f.text, f.line);
  title_cells_.clear();
  return false;
}

void CsvBankReader::EndOfRows() {
  if (header_done_ || header_row_ || title_rows_ == 0) return;
  header_row_ = true;
  for (const Field& f : first_title_) HeaderCell(f.text, f.line);
  first_title_ = {};
  HeaderEnd();
}

void CsvBankReader::HeaderCell(std::string_view text, int line) {
  header_line_ = line;
  // A name that is none is told at once and not kept, nor any past those a header can
  // give, so that a row of any length costs no memory.
  if (!IsColumnName(text)) {
    handler_.Problem(
        line, UnknownColumn(text) +
                  (names_.empty() && !header_faulty_ ? OtherSeparatorHint(text) : std::string()));
    header_faulty_ = true;
  } else if (names_.size() == kMostNamesKept) {
    handler_.Problem(line, "the column \"" + Excerpt(text) + "\" named twice");
    header_faulty_ = true;
  } else {
    names_.emplace_back(text);
    name_lines_.push_back(line);
  }
}

std::optional<int> CsvBankReader::ColumnOf(std::size_t position) const {
  if (!header_done_ || position >= columns_.size() || columns_[position] == kLeftOutColumn)
    return std::nullopt;
  return columns_[position];
}

void CsvBankReader::HeaderEnd() {
  header_done_ = true;
  const std::vector<std::optional<int>> columns = HeaderColumns(names_);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i]) {
      // "answer" alone, beside answers named by that word.
      handler_.Problem(name_lines_[i], UnknownColumn(names_[i]));
      header_faulty_ = true;
    } else if (*columns[i] == kLeftOutColumn) {
      handler_.Notice("the column \"" + Excerpt(names_[i]) + "\" is left out");
      columns_.push_back(kLeftOutColumn);
    } else if (given_[*columns[i]]) {
      handler_.Problem(name_lines_[i],
                       "the column \"" + ColumnName(*columns[i]) + "\" named twice");
      header_faulty_ = true;
    } else {
      given_[*columns[i]] = true;
      columns_.push_back(*columns[i]);
    }
  }
  names_ = {};
  name_lines_ = {};
  for (const int needed : {kFirstAnswerColumn, kFirstAnswerColumn + 1, kCorrectColumn}) {
    if (!given_[needed]) {
      handler_.Problem(header_line_, "no column \"" + ColumnName(needed) + "\"");
      header_faulty_ = true;
    }
  }
}

template <typename Take>
void CsvBankReader::EachLine(const Field& field, Take take) {
  std::string_view rest = field.text;
  int line = field.line;
  int column = field.column;
  while (true) {
    const std::size_t end = rest.find('\n');
    take(rest.substr(0, end), line, column);
    if (end == std::string_view::npos) return;
    rest.remove_prefix(end + 1);
    ++line;
    column = 1;
  }
}

void CsvBankReader::RowEnd() {
  if (!header_done_) {
    if (!TitleRowEnd()) HeaderEnd();
    return;
  }
  const std::size_t given = std::min(position_, columns_.size());
  row_fields_ = given;
  position_ = 0;
  // The text of the columns that this row does not reach is empty.
  for (std::size_t p = given; p < columns_.size(); ++p) {
    fields_[Slot(columns_[p])].text.clear();
    fields_[Slot(columns_[p])].line = row_line_;
  }
  const bool empty_row = std::all_of(columns_.begin(), columns_.end(), [&](int c) {
    return c == kLeftOutColumn || fields_[c].text.empty();
  });
  if (header_faulty_ || empty_row) return;
  typing_.Begin(row_line_, shuffle_);
  if (given_[kQuestionColumn]) {
    EachLine(fields_[kQuestionColumn], [&](std::string_view text, int line, int column) {
      typing_.QuestionLine(text, line, column);
    });
  }
  for (int k = 1; k <= kMaxAnswers; ++k) {
    const Field& answer = fields_[kFirstAnswerColumn + k - 1];
    if (!given_[kFirstAnswerColumn + k - 1]) continue;
    if (answer.text.find('\n') != std::string::npos) {
      typing_.Answer("?", answer.line, answer.column);
      Problem(answer.line, "an answer has one line");
      continue;
    }
    typing_.Answer(answer.text, answer.line, answer.column);
  }
  typing_.Correct(fields_[kCorrectColumn].text, fields_[kCorrectColumn].line);
  if (given_[kCommentColumn]) {
    EachLine(fields_[kCommentColumn], [&](std::string_view text, int line, int column) {
      typing_.CommentLine(text, line, column);
    });
  }
  const EntryBuffers* question = typing_.Finish();
  if (question && !row_faulty_) handler_.Question(*question);
  row_faulty_ = false;
}

}  // namespace vellicor

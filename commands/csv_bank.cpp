/*
 * Turns the cells of a CSV question bank into questions for handler_, one row at a time. The first
 * row is the header: its cells fill columns_, which maps a position in the row to a column, so
 * columns may come in any order. In later rows Cell stores each field with its line, and RowEnd
 * passes them through typing_ and hands on the question that results. Cells must therefore arrive
 * in file order, with RowEnd after the last cell of each row, the header included.
 */
#include "commands/csv_bank.h"

#include <algorithm>

#include "commands/bank_text.h"
#include "commands/shown_text.h"
#include "console/ascii_case.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// The name as the header may give it: blanks around it dropped, letters in either case.
std::string Normalised(std::string_view name) {
  return LowerAscii(std::string(WithoutOuterBlanks(name)));
}

// The column a header cell names, or -1.
int ColumnNamed(std::string_view cell) {
  const std::string name = Normalised(cell);
  for (int c = 0; c < kColumnCount; ++c) {
    if (name == ColumnName(c)) return c;
  }
  return -1;
}

}  // namespace

// Tries the whole line with each separator; a line passes when every cell names a column and there
// are at least two. "Question;Answer 1" is one unknown cell under ',' but two names under ';'. A
// lone "question" fails, and so does a trailing separator, since its empty last cell names
// nothing.
bool IsCsvHeaderRow(std::string_view line) {
  for (const char separator : {',', ';'}) {
    int named = 0;
    for (std::string_view rest = line;;) {
      const std::size_t end = rest.find(separator);
      std::string_view cell = rest.substr(0, end);
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
      if (ColumnNamed(cell) < 0) {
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

// The names stay in lower case because ColumnNamed compares them with lowered text.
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

void CsvBankReader::Cell(std::string& text, int line) {
  if (!header_done_) return HeaderCell(text, line);
  if (header_faulty_) return;
  if (position_ == 0) row_line_ = line;
  if (position_ >= columns_.size()) {
    // Each field past the header's columns that holds text, at its own line.
    if (!text.empty()) Problem(line, "more fields than the header row names");
    ++position_;
    return;
  }
  Field& field = fields_[columns_[position_++]];
  // The swap leaves the field's former text in the caller's string, so the caller must not rely on
  // its content afterwards.
  field.text.swap(text);
  field.line = line;
}

void CsvBankReader::HeaderCell(std::string_view text, int line) {
  header_line_ = line;
  const int column = ColumnNamed(text);
  if (column < 0) {
    handler_.Problem(line, "unknown column \"" + Excerpt(text) + "\"");
    header_faulty_ = true;
  } else if (given_[column]) {
    handler_.Problem(line, "the column \"" + ColumnName(column) + "\" named twice");
    header_faulty_ = true;
  } else {
    given_[column] = true;
  }
  // A faulty header row types no question, so what follows it is not kept: a row of any
  // length costs no memory.
  if (!header_faulty_) columns_.push_back(column);
}

void CsvBankReader::HeaderEnd() {
  header_done_ = true;
  // Two answers and the correct column are required; question and comment may be absent.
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
  while (true) {
    const std::size_t end = rest.find('\n');
    take(rest.substr(0, end), line);
    if (end == std::string_view::npos) return;
    rest.remove_prefix(end + 1);
    ++line;
  }
}

void CsvBankReader::RowEnd() {
  if (!header_done_) return HeaderEnd();
  // Surplus fields push position_ past columns_, hence the minimum. With four columns and two
  // fields, the last two are cleared below, or they would keep text from an earlier row.
  const std::size_t given = std::min(position_, columns_.size());
  position_ = 0;
  // The text of the columns that this row does not reach is empty.
  for (std::size_t p = given; p < columns_.size(); ++p) {
    fields_[columns_[p]].text.clear();
    fields_[columns_[p]].line = row_line_;
  }
  const bool empty_row =
      std::all_of(columns_.begin(), columns_.end(), [&](int c) { return fields_[c].text.empty(); });
  if (header_faulty_ || empty_row) return;
  typing_.Begin(row_line_);
  if (given_[kQuestionColumn]) {
    EachLine(fields_[kQuestionColumn],
             [&](std::string_view text, int line) { typing_.QuestionLine(text, line); });
  }
  for (int k = 1; k <= kMaxAnswers; ++k) {
    const Field& answer = fields_[kFirstAnswerColumn + k - 1];
    if (!given_[kFirstAnswerColumn + k - 1]) continue;
    if (answer.text.find('\n') != std::string::npos) {
      // The "?" takes the place of the text with several lines; Problem marks the row, so this
      // question does not reach handler_.
      typing_.Answer("?", answer.line);
      Problem(answer.line, "an answer has one line");
      continue;
    }
    typing_.Answer(answer.text, answer.line);
  }
  typing_.Correct(fields_[kCorrectColumn].text, fields_[kCorrectColumn].line);
  if (given_[kCommentColumn]) {
    EachLine(fields_[kCommentColumn],
             [&](std::string_view text, int line) { typing_.CommentLine(text, line); });
  }
  const EntryBuffers* question = typing_.Finish();
  if (question && !row_faulty_) handler_.Question(*question);
  row_faulty_ = false;
}

}  // namespace vellicor

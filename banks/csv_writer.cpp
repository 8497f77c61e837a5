/*
 * Writes question records as CSV rows through one buffer, field_: a field's text is gathered
 * there, then AppendField quotes it if needed, appends it with a comma and empties the buffer for
 * the next field. The order of the calls in AppendQuestion is therefore the order of the columns,
 * and must match the header's.
 */
#include "banks/csv_writer.h"

#include <string_view>

#include "banks/csv_reader.h"
#include "banks/file_text.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// A row ends as spreadsheets end it; the lines of one field are parted by a LF.
constexpr std::string_view kRowEnd = "\r\n";
// The UTF-8 byte-order mark, by which a spreadsheet opened by a double click knows UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

void CsvBankWriter::AppendHeader(bool mark, std::string& out) const {
  if (mark) out += kUtf8Mark;
  for (int column = 0; column < kColumnCount; ++column) {
    if (column > 0) out += ',';
    out += ColumnName(column);
  }
  out += kRowEnd;
}

void CsvBankWriter::AppendQuestion(const EntryBuffers& record, std::string& out) {
  field_.clear();
  for (int i = 1; i <= static_cast<int>(record.QuestionCount); ++i) {
    if (i > 1) field_ += '\n';
    AppendBankText(i == 1 ? TextOf(record.QuestionLines[1]) : record.QuestionLines[i], field_);
  }
  AppendField(out);
  // Answers the question lacks still give an empty field; without it the correct answer's number
  // would slide into an answer column.
  for (int k = 1; k <= kMaxAnswers; ++k) {
    if (k <= static_cast<int>(record.AnswerCount))
      AppendBankText(TextOf(record.AnswerLines[k]), field_);
    AppendField(out);
  }
  field_ = std::to_string(NamedAnswerOf(record.CorrectAnswerLine));
  AppendField(out);
  for (int c = 1; c <= static_cast<int>(record.CommentCount); ++c) {
    if (c > 1) field_ += '\n';
    AppendBankText(c == 1 ? TextOf(record.CommentLines[1]) : record.CommentLines[c], field_);
  }
  AppendField(out);
  // AppendField has left a comma after the last field; the CR takes its place, so that the row
  // does not end in an extra empty column.
  out.back() = '\r';
  out += '\n';
}

void CsvBankWriter::AppendField(std::string& out) {
  const bool quoted = field_.find_first_of(",;\"\n") != std::string::npos ||
                      (!field_.empty() && (field_.front() == ' ' || field_.back() == ' '));
  if (!quoted) {
    out += field_;
  } else {
    out += '"';
    for (const char c : field_) {
      // A quote within a quoted field is doubled: say "no" becomes "say ""no""".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += ',';
  field_.clear();
}

}  // namespace vellicor

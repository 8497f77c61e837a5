#pragma once

// A bank in CSV: a header row naming the columns (question, answer 1 to answer 9, correct,
// comment, or the names of other templates that column_names.h takes; in any order), then one
// question a row. A line break inside the question or the
// comment field makes another line of it. Above the header, up to 20 rows of two cells or fewer
// that name no column (a quiz template's title and instructions) are skipped; a column that a
// template has and a question file has no place for (column_names.h) is left out, told once.
// A workbook's rows come here too, cell by cell (workbook_reader.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banks/csv_fields.h"
#include "banks/question_typing.h"

namespace vellicor {

// The columns of a bank, in the order the export writes them.
inline constexpr int kQuestionColumn = 0;
inline constexpr int kFirstAnswerColumn = 1;  // answer k in column k
inline constexpr int kCorrectColumn = 10;
inline constexpr int kCommentColumn = 11;
inline constexpr int kColumnCount = 12;
// The column's name in the header row.
std::string ColumnName(int column);
// Whether a line reads as a header row: two or more column names, parted by commas,
// semicolons or tabs.
bool IsCsvHeaderRow(std::string_view line);

class CsvBankReader : public CsvFieldReader::Handler, public BankColumns {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  CsvBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false)
      : handler_(handler), typing_(handler, rules, this), shuffle_(shuffle) {}
  // The texts' punctuation made plain, their replacements not counted.
  explicit CsvBankReader(BankHandler& handler, bool shuffle = false)
      : CsvBankReader(handler, TypingRules{}, shuffle) {}
  void Feed(std::string_view bytes) { csv_.Feed(bytes); }
  void Finish() {
    csv_.Finish();
    EndOfRows();
  }
  // After the last row: a bank of title rows alone had its first row for its header.
  void EndOfRows();

  void Cell(std::string& text, int line, int column) override;
  void RowEnd() override;
  void Problem(int line, const std::string& message) override;
  bool NamesColumn(std::string_view field) const override;
  // By the fields of the row before that place on its line.
  int CharacterColumn(int line, int byte_column) const override;
  // The bank's column of a row's field (from 0) once the header is read; none for a field of
  // a column left out, or past the header's.
  std::optional<int> ColumnOf(std::size_t position) const;

 private:
  struct Field {
    std::string text;
    int line = 0;
    int column = 1;
  };
  void HeaderCell(std::string_view text, int line);
  void HeaderEnd();
  // A cell of a row that may be a title above the header.
  void TitleOrHeaderCell(std::string& text, int line);
  bool TitleRowEnd();
  // Each line of a field of several, with the bank line it stands on.
  template <typename Take>
  void EachLine(const Field& field, Take take);

  BankHandler& handler_;
  CsvFieldReader csv_{*this};
  QuestionTyping typing_;
  bool shuffle_;
  bool header_done_ = false;
  bool header_faulty_ = false;
  int header_line_ = 1;
  std::vector<std::string> names_;  // the header row's names, while it is read
  std::vector<int> name_lines_;
  std::vector<int> columns_;  // the column of each position, from the header row
  // The last slot takes the cells of the columns left out.
  std::array<Field, kColumnCount + 1> fields_;
  std::array<bool, kColumnCount> given_{};
  // The cells of a row that may be a title row, while it holds two or fewer.
  std::vector<Field> title_cells_;
  std::vector<Field> first_title_;
  int title_rows_ = 0;
  bool header_row_ = false;  // the row being read is the header
  std::size_t position_ = 0;
  std::size_t row_fields_ = 0;  // of the row being typed
  int row_line_ = 0;
  bool row_faulty_ = false;
};

}  // namespace vellicor

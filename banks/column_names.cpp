/*
 * Turns a header row's names into column numbers. A name goes through Key, then ColumnOf tries the
 * names of ColumnName, the numbered or lettered answers, and last the other names of the correct
 * answer and the comment. HeaderColumns adds the one rule that needs the whole row, so
 * IsColumnName, which sees a single name, can accept an "answer" that HeaderColumns gives no
 * column. ColumnNamesTaken builds its text from the same tables as the lookup.
 */
#include "banks/column_names.h"

#include <algorithm>
#include <array>

#include "banks/csv_reader.h"
#include "console/ascii_case.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// The words before an answer's number (1 to 9) or letter (A to I); the first is ours.
constexpr std::array<std::string_view, 3> kAnswerWords = {"answer", "option", "choice"};
constexpr std::string_view kAnswerAlone = "answer";
constexpr std::array<std::string_view, 4> kCorrectNames = {"correct answer", "correct option",
                                                           "right answer", kAnswerAlone};
constexpr std::array<std::string_view, 4> kCommentNames = {"explanation", "note", "notes",
                                                           "feedback"};

// The name as compared: letters in lower case, no blanks.
std::string Key(std::string_view name) {
  std::string key;
  for (const char c : name) {
    // Blanks and tabs go wherever they stand, so "ques tion" still gives "question".
    if (c != ' ' && c != '\t') key += LowerAscii(c);
  }
  return key;
}

// The answer's column of a name "answer 1" to "choice I", and whether its word is "answer".
std::optional<int> AnswerColumn(std::string_view key, bool& by_answer) {
  for (const std::string_view word : kAnswerWords) {
    // Exactly one character may follow the word: "answer10" has two and "answer" none, so neither
    // passes.
    if (key.size() != word.size() + 1 || key.substr(0, word.size()) != word) continue;
    const char mark = key.back();
    int number = 0;
    if (mark >= '1' && mark <= '0' + kMaxAnswers) number = mark - '0';
    if (mark >= 'a' && mark < 'a' + kMaxAnswers) number = mark - 'a' + 1;
    // No word of the list begins another, so once one fits the rest need no try. "answers" ends
    // here, its "s" lying past "i".
    if (number == 0) return std::nullopt;
    by_answer = word == kAnswerAlone;
    return kFirstAnswerColumn + number - 1;
  }
  return std::nullopt;
}

bool AnyIs(std::span<const std::string_view> names, std::string_view key) {
  // The tables keep their blanks for the message, so each name is made a key here too: "correct
  // answer" is compared as "correctanswer".
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return Key(name) == key; });
}

// The column of a name; "answer" alone counts as the correct answer here.
std::optional<int> ColumnOf(std::string_view key, bool& by_answer) {
  // AnswerColumn sets the flag only when it finds a column, so it must start out false.
  by_answer = false;
  for (const int column : {kQuestionColumn, kCorrectColumn, kCommentColumn}) {
    if (key == Key(ColumnName(column))) return column;
  }
  if (const std::optional<int> answer = AnswerColumn(key, by_answer)) return answer;
  if (AnyIs(kCorrectNames, key)) return kCorrectColumn;
  if (AnyIs(kCommentNames, key)) return kCommentColumn;
  return std::nullopt;
}

std::string Listed(std::span<const std::string_view> names) {
  std::string text;
  for (const std::string_view name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

std::vector<std::optional<int>> HeaderColumns(std::span<const std::string> names) {
  std::vector<std::optional<int>> columns;
  bool answers_by_answer = false;
  for (const std::string& name : names) {
    bool by_answer = false;
    columns.push_back(ColumnOf(Key(name), by_answer));
    answers_by_answer = answers_by_answer || by_answer;
  }
  // This waits for the end of the row, since "answer 1" may come after "answer". Of "answer",
  // "Answer B", "option c" the first gets nothing; beside only "option 1" and "option 2" it stays
  // the correct answer.
  if (answers_by_answer) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Key(names[i]) == kAnswerAlone) columns[i] = std::nullopt;
    }
  }
  return columns;
}

bool IsColumnName(std::string_view name) {
  bool by_answer = false;
  return ColumnOf(Key(name), by_answer).has_value();
}

std::string ColumnNamesTaken() {
  const std::string last_answer = std::to_string(kMaxAnswers);
  const char last_letter = static_cast<char>('A' + kMaxAnswers - 1);
  std::string answers = ColumnName(kFirstAnswerColumn) + " to " +
                        ColumnName(kFirstAnswerColumn + kMaxAnswers - 1) + " (also ";
  for (const std::string_view word : kAnswerWords) {
    if (word != kAnswerWords.front()) answers += ", ";
    // Ours are named by number already.
    answers += word == kAnswerWords.front()
                   ? std::string(word) + " A to " + last_letter
                   : std::string(word) + " 1 to " + last_answer + " or A to " + last_letter;
  }
  return ColumnName(kQuestionColumn) + ", " + answers + "), " + ColumnName(kCorrectColumn) +
         " (also " + Listed(kCorrectNames) + "), " + ColumnName(kCommentColumn) + " (also " +
         Listed(kCommentNames) + ")";
}

}  // namespace vellicor

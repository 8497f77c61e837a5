#include "banks/text_writer.h"

#include <string_view>

#include "banks/file_text.h"
#include "banks/text_reader.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// Lines end as Windows programs end them.
constexpr std::string_view kRowEnd = "\r\n";

// A question line that the text form would read as something else, or without the blanks
// that end it.
bool Writable(std::string_view line) {
  return !IsBlankLine(line) && AnswerLetterOf(line) == '\0' && !IsCorrectLine(line) &&
         line.back() != ' ';
}

}  // namespace

void TextBankWriter::AppendQuestion(const EntryBuffers& record, int first_line,
                                    BankProblems& problems, std::string& out) {
  if (records_++ > 0) out += kRowEnd;
  // A ninth question line left empty is the one the screens add by themselves.
  int lines = static_cast<int>(record.QuestionCount);
  if (lines == kMaxQuestionLines && record.QuestionLines[lines].empty()) --lines;
  for (int i = 1; i <= lines; ++i) {
    const std::string_view line =
        i == 1 ? TextOf(record.QuestionLines[1]) : std::string_view(record.QuestionLines[i]);
    if (!Writable(line)) {
      problems.Problem(first_line + i - 1,
                       "this question line cannot stand in the text form: it would read as a "
                       "blank line, an answer or the ANSWER: line, or lose the blanks that end it");
    }
    AppendBankText(line, out);
    out += kRowEnd;
  }
  for (int k = 1; k <= static_cast<int>(record.AnswerCount); ++k) {
    out += static_cast<char>('A' + k - 1);
    out += '.';
    const std::string_view answer = TextOf(record.AnswerLines[k]);
    if (!answer.empty() && answer.back() == ' ') {
      problems.Problem(
          first_line + static_cast<int>(record.QuestionCount) + k - 1,
          "this answer cannot stand in the text form: it would lose the blanks that end it");
    }
    if (!answer.empty()) out += ' ';
    AppendBankText(answer, out);
    out += kRowEnd;
  }
  out += kCorrectMarker;
  out += ' ';
  out += static_cast<char>('A' + NamedAnswerOf(record.CorrectAnswerLine) - 1);
  out += kRowEnd;
  if (!TextOf(record.CommentLines[1]).empty()) ++comments_left_out_;
}

}  // namespace vellicor

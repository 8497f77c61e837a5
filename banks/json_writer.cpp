/*
 * Turns one question's numbered slots into a JSON object of text, joining the lines of the
 * question and of the comment into one string each and leaving the quoting and escaping to the
 * JSON library.
 */
#include "banks/json_writer.h"

#include <nlohmann/json.hpp>

#include "banks/file_text.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

void AppendString(std::string_view file_bytes, std::string& out) {
  std::string utf8;
  AppendBankText(file_bytes, utf8);
  // The conversion to UTF-8 has to come first: dump() throws on a string that is not valid UTF-8.
  out += nlohmann::json(utf8).dump();
}

// The lines of a text of several in one string, parted by LF: slot 1 without its prefix.
void AppendLines(const auto& lines, int count, std::string& out) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += '\n';
    text += i == 1 ? TextOf(lines[1]) : std::string_view(lines[i]);
  }
  AppendString(text, out);
}

}  // namespace

void AppendJsonQuestion(const EntryBuffers& question, bool first, std::string& out) {
  if (!first) out += ",\n";
  out += "  {\"question\": ";
  AppendLines(question.QuestionLines, static_cast<int>(question.QuestionCount), out);
  out += ", \"answers\": [";
  for (int k = 1; k <= static_cast<int>(question.AnswerCount); ++k) {
    if (k > 1) out += ", ";
    AppendString(TextOf(question.AnswerLines[k]), out);
  }
  out += "], \"correct\": ";
  out += std::to_string(NamedAnswerOf(question.CorrectAnswerLine));
  const int comments = static_cast<int>(question.CommentCount);
  // A comment of one empty line gets no key at all, while two empty lines are written as one LF.
  if (comments > 1 || !TextOf(question.CommentLines[1]).empty()) {
    out += ", \"comment\": ";
    AppendLines(question.CommentLines, comments, out);
  }
  out += '}';
}

}  // namespace vellicor

#include "banks/gift_writer.h"

#include <string_view>

#include "banks/file_text.h"
#include "banks/gift_reader.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// GIFT takes blanks at the ends of a text as the space around its markup.
bool BlankAtAnEnd(std::string_view text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void AppendEscaped(std::string_view file_bytes, std::string& out) {
  std::string utf8;
  AppendBankText(file_bytes, utf8);
  for (const char c : utf8) {
    if (kGiftEscaped.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
}

// The lines of a text of several, parted by \n: slot 1 without its prefix.
std::string Joined(const auto& lines, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += "\\n";
    AppendEscaped(i == 1 ? TextOf(lines[1]) : std::string_view(lines[i]), text);
  }
  return text;
}

std::string JoinedFileText(const auto& lines, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += '\n';
    text += i == 1 ? TextOf(lines[1]) : std::string_view(lines[i]);
  }
  return text;
}

}  // namespace

std::optional<std::string> AppendGiftQuestion(const EntryBuffers& question, std::string& out) {
  const int lines = static_cast<int>(question.QuestionCount);
  const int answers = static_cast<int>(question.AnswerCount);
  const int comments = static_cast<int>(question.CommentCount);
  if (BlankAtAnEnd(JoinedFileText(question.QuestionLines, lines)))
    return "a blank at the start or the end of the question cannot stand in GIFT";
  for (int k = 1; k <= answers; ++k) {
    if (BlankAtAnEnd(TextOf(question.AnswerLines[k])))
      return "a blank at the start or the end of answer " + std::to_string(k) +
             " cannot stand in GIFT";
  }
  const std::string comment_text = JoinedFileText(question.CommentLines, comments);
  if (BlankAtAnEnd(comment_text))
    return "a blank at the start or the end of the comment cannot stand in GIFT";

  const std::string text = Joined(question.QuestionLines, lines);
  // A line that begins so would be taken for a comment or a format marker: an explicit
  // marker in front keeps the text as it is.
  if (!text.empty() && (text.front() == '[' || text.front() == '/')) out += "[plain]";
  out += text;
  out += " {";
  const int right = NamedAnswerOf(question.CorrectAnswerLine);
  for (int k = 1; k <= answers; ++k) {
    const std::string_view answer = TextOf(question.AnswerLines[k]);
    out += k == right ? " =" : " ~";
    // An answer that begins with % would be read as a weight: its own weight comes first.
    if (!answer.empty() && answer.front() == '%') out += k == right ? "%100%" : "%0%";
    AppendEscaped(answer, out);
    if (k == right && !comment_text.empty()) {
      out += '#';
      out += Joined(question.CommentLines, comments);
    }
  }
  out += " }\n\n";
  return std::nullopt;
}

}  // namespace vellicor

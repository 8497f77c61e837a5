#include "banks/moodle_writer.h"

#include "banks/file_text.h"
#include "console/formatted.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// File characters as the text of an element, in UTF-8 with XML's three characters escaped.
void AppendXmlText(std::string_view file_bytes, std::string& out) {
  std::string utf8;
  AppendBankText(file_bytes, utf8);
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

// The lines of a text of several, slot 1 without its prefix, parted by LF.
template <typename Lines>
std::string Joined(const Lines& lines, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += '\n';
    text += i == 1 ? TextOf(lines[1]) : std::string_view(lines[i]);
  }
  return text;
}

void AppendText(std::string_view element, std::string_view file_bytes, std::string_view indent,
                std::string& out) {
  out.append(indent).append("<").append(element).append(" format=\"plain_text\">\n");
  out.append(indent).append("  <text>");
  AppendXmlText(file_bytes, out);
  out.append("</text>\n");
  out.append(indent).append("</").append(element).append(">\n");
}

// Why a text cannot stand in an element as it is: XML holds no control character, and the
// reader takes blanks around a whole text for the file's layout.
std::optional<std::string> FaultOf(std::string_view file_bytes, const std::string& what) {
  for (const char c : file_bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n') {
      char code[8];
      FormatInto(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
      return "the control character " + std::string(code) + " of " + what + " cannot stand in XML";
    }
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (!file_bytes.empty() && (blank(file_bytes.front()) || blank(file_bytes.back())))
    return "a blank at the start or the end of " + what + " cannot stand in Moodle XML";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> AppendMoodleQuestion(const EntryBuffers& question, std::string& out) {
  const int answers = static_cast<int>(question.AnswerCount);
  const int right = NamedAnswerOf(question.CorrectAnswerLine);
  if (right < 1 || right > answers)
    return "the correct answer names no answer, and Moodle XML needs one right answer";
  const std::string text = Joined(question.QuestionLines, static_cast<int>(question.QuestionCount));
  const std::string comment =
      Joined(question.CommentLines, static_cast<int>(question.CommentCount));
  if (auto fault = FaultOf(text, "the question")) return fault;
  for (int k = 1; k <= answers; ++k) {
    if (auto fault = FaultOf(TextOf(question.AnswerLines[k]), "answer " + std::to_string(k)))
      return fault;
  }
  if (auto fault = FaultOf(comment, "the comment")) return fault;
  out += "  <question type=\"multichoice\">\n    <name>\n      <text>";
  // The question bank lists a question by its name: the question's first line.
  AppendXmlText(question.QuestionCount > 0 ? TextOf(question.QuestionLines[1]) : "", out);
  out += "</text>\n    </name>\n";
  AppendText("questiontext", text, "    ", out);
  AppendText("generalfeedback", comment, "    ", out);
  out +=
      "    <defaultgrade>1</defaultgrade>\n"
      "    <penalty>0</penalty>\n"
      "    <hidden>0</hidden>\n"
      "    <single>true</single>\n"
      "    <shuffleanswers>false</shuffleanswers>\n"
      "    <answernumbering>abc</answernumbering>\n";
  for (int k = 1; k <= answers; ++k) {
    out += k == right ? "    <answer fraction=\"100\" format=\"plain_text\">\n"
                      : "    <answer fraction=\"0\" format=\"plain_text\">\n";
    out += "      <text>";
    AppendXmlText(TextOf(question.AnswerLines[k]), out);
    out += "</text>\n    </answer>\n";
  }
  out += "  </question>\n";
  return std::nullopt;
}

}  // namespace vellicor

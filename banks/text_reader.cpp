#include "banks/text_reader.h"

#include <algorithm>

#include "console/ascii_case.h"

namespace vellicor {

namespace {

// Far more than an answer of four-byte characters can take.
constexpr std::size_t kMaxLine = 1 << 12;

// Where a line's text begins, behind its blanks and tabs.
std::size_t Indent(std::string_view line) {
  const std::size_t at = line.find_first_not_of(" \t");
  return at == std::string_view::npos ? line.size() : at;
}

// The line without the blanks and tabs that end it, which no screen shows.
std::string_view Trimmed(std::string_view line) {
  const std::size_t last = line.find_last_not_of(" \t");
  return line.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The text behind the marker of the correct answer, without the one blank that follows it.
std::string_view CorrectText(std::string_view line) {
  line.remove_prefix(Indent(line) + kCorrectMarker.size());
  if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return line;
}

}  // namespace

bool HasOnlyBlanksOrTabs(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

char AnswerLetterOf(std::string_view line, std::size_t* text_at) {
  const std::size_t at = Indent(line);
  if (line.size() < at + 2 || (line[at + 1] != '.' && line[at + 1] != ')')) return '\0';
  char letter = line[at];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return '\0';
  if (text_at) *text_at = at + 2 + (line.size() > at + 2 && line[at + 2] == ' ' ? 1 : 0);
  return letter;
}

bool IsCorrectLine(std::string_view line) {
  line.remove_prefix(Indent(line));
  return line.size() >= kCorrectMarker.size() &&
         EqualsIgnoringCase(line.substr(0, kCorrectMarker.size()), kCorrectMarker);
}

void TextBankReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (carriage_return_) {
      carriage_return_ = false;
      // CR LF is one line end; the CR already ended the line.
      if (bytes[0] == '\n') {
        bytes.remove_prefix(1);
        continue;
      }
    }
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view part = bytes.substr(0, end);
    const std::size_t room = kMaxLine - std::min(kMaxLine, line_.size());
    if (part.size() > room) line_too_long_ = true;
    line_ += part.substr(0, room);
    if (end == std::string_view::npos) return;
    carriage_return_ = bytes[end] == '\r';
    bytes.remove_prefix(end + 1);
    EndLine();
  }
}

void TextBankReader::EndLine() {
  TakeLine(Trimmed(line_));
  line_.clear();
  line_too_long_ = false;
  ++line_number_;
}

void TextBankReader::Finish() {
  if (!line_.empty()) TakeLine(Trimmed(line_));
  if (part_ == Part::kQuestion || part_ == Part::kAnswers) {
    handler_.Problem(line_number_, "the bank ends before the question's ANSWER: line");
  }
  if (part_ == Part::kAfterCorrect) EndQuestion();
}

void TextBankReader::TakeLine(std::string_view line) {
  const bool blank = HasOnlyBlanksOrTabs(line);
  // The ANSWER: line ended the question; a line that is not blank begins the next one, whose
  // problems its own are.
  if (part_ == Part::kAfterCorrect) EndQuestion();
  if (part_ == Part::kBetween && !blank) handler_.QuestionBegins(line_number_);
  if (line_too_long_) handler_.Problem(line_number_, "line longer than any question holds");
  std::size_t text_at = 0;
  const char letter = AnswerLetterOf(line, &text_at);
  switch (part_) {
    case Part::kAfterCorrect:
    case Part::kBetween:
      if (blank) return;
      typing_.Begin(line_number_, shuffle_);
      part_ = Part::kQuestion;
      next_letter_ = 'A';
      [[fallthrough]];
    case Part::kQuestion:
      if (letter == 'A') {
        part_ = Part::kAnswers;
        break;
      }
      if (blank) {
        handler_.Problem(line_number_, "a blank line before the question's answers");
        part_ = Part::kBetween;
        return;
      }
      if (IsCorrectLine(line)) {
        handler_.Problem(line_number_, "ANSWER: before any answer");
        part_ = Part::kAfterCorrect;
        return typing_.Correct(CorrectText(line), line_number_);
      }
      if (letter != '\0') {
        const std::string marker(line.substr(Indent(line), 2));
        handler_.Problem(line_number_, "a question line beginning \"" + marker +
                                           "\" would be read two ways, as the question and as "
                                           "answer " +
                                           letter + ": begin it otherwise, or give answer A first");
      }
      return typing_.QuestionLine(line, line_number_, 1);
    case Part::kAnswers:
      break;
  }
  // Among the answers.
  if (IsCorrectLine(line)) {
    part_ = Part::kAfterCorrect;
    return typing_.Correct(CorrectText(line), line_number_);
  }
  if (blank) {
    handler_.Problem(line_number_, "a blank line before the question's ANSWER: line");
    part_ = Part::kBetween;
    return;
  }
  if (letter == '\0') {
    handler_.Problem(line_number_, std::string("expected answer ") + next_letter_ +
                                       " or the ANSWER: line; an answer has one line");
    return;
  }
  if (letter != next_letter_) {
    handler_.Problem(line_number_, std::string("answer ") + letter + " where answer " +
                                       next_letter_ + " should come");
  }
  ++next_letter_;
  // Its text's column: every byte before it is a blank, a tab, the letter or the marker.
  typing_.Answer(line.substr(text_at), line_number_, static_cast<int>(text_at) + 1);
}

void TextBankReader::EndQuestion() {
  part_ = Part::kBetween;
  if (const EntryBuffers* question = typing_.Finish()) handler_.Question(*question);
}

}  // namespace vellicor

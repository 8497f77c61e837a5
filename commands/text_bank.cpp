/*
 * Cuts a stream of bytes into lines and sorts each by the part of the question it falls in. Feed
 * gathers a line in line_, across calls where need be, and TakeLine moves part_ on and passes the
 * texts to typing_. A question is handed to handler_ only at the blank line after its ANSWER: line
 * or in Finish, which must therefore follow the last Feed.
 */
#include "commands/text_bank.h"

#include "console/ascii_case.h"

namespace vellicor {

namespace {

// Far more than an answer of four-byte characters can take.
constexpr std::size_t kMaxLine = 1 << 12;

// The text behind a marker, without the one blank that follows it.
std::string_view Behind(std::string_view line, std::size_t marker) {
  line.remove_prefix(marker);
  if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return line;
}

}  // namespace

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Any capital counts, so that a letter out of turn can be told as such; "a." is no answer, and
// "A." alone is one with an empty text.
char AnswerLetterOf(std::string_view line) {
  if (line.size() >= 2 && line[0] >= 'A' && line[0] <= 'Z' && (line[1] == '.' || line[1] == ')'))
    return line[0];
  return '\0';
}

bool IsCorrectLine(std::string_view line) {
  return line.size() >= kCorrectMarker.size() &&
         EqualsIgnoringCase(line.substr(0, kCorrectMarker.size()), kCorrectMarker);
}

void TextBankReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    // A line of 5000 bytes keeps its first 4096; the rest is dropped, but the flag stays set until
    // the line ends.
    const std::size_t room = kMaxLine - std::min(kMaxLine, line_.size());
    if (part.size() > room) line_too_long_ = true;
    line_ += part.substr(0, room);
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    // Removed only once the line is whole, since "\r" and "\n" may come in separate calls.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    TakeLine(line_);
    line_.clear();
    line_too_long_ = false;
    ++line_number_;
  }
}

void TextBankReader::Finish() {
  if (!line_.empty()) {
    if (line_.back() == '\r') line_.pop_back();
    TakeLine(line_);
  }
  // Tested after the last line is taken, which may itself be the ANSWER: line. A question cut
  // short here is not handed on.
  if (part_ == Part::kQuestion || part_ == Part::kAnswers) {
    handler_.Problem(line_number_, "the bank ends before the question's ANSWER: line");
  }
  if (part_ == Part::kAfterCorrect) EndQuestion();
}

void TextBankReader::TakeLine(std::string_view line) {
  if (line_too_long_) handler_.Problem(line_number_, "line longer than any question holds");
  const bool blank = IsBlankLine(line);
  switch (part_) {
    case Part::kBetween:
      if (blank) return;
      typing_.Begin(line_number_);
      part_ = Part::kQuestion;
      next_letter_ = 'A';
      [[fallthrough]];
    case Part::kQuestion:
      // Only A ends the question's text: a line beginning "B." is still a question line here. The
      // break takes this same line on to the answers below.
      if (AnswerLetterOf(line) == 'A') {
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
        // The question goes on to its blank line as usual, so that the lines up to there are not
        // taken for a new one.
        part_ = Part::kAfterCorrect;
        return typing_.Correct(Behind(line, kCorrectMarker.size()), line_number_);
      }
      return typing_.QuestionLine(line, line_number_);
    case Part::kAnswers:
      break;
    case Part::kAfterCorrect:
      if (blank) return EndQuestion();
      handler_.Problem(line_number_, "text after the ANSWER: line; a blank line ends the question");
      return;
  }
  // Among the answers.
  if (IsCorrectLine(line)) {
    part_ = Part::kAfterCorrect;
    return typing_.Correct(Behind(line, kCorrectMarker.size()), line_number_);
  }
  if (blank) {
    handler_.Problem(line_number_, "a blank line before the question's ANSWER: line");
    part_ = Part::kBetween;
    return;
  }
  const char letter = AnswerLetterOf(line);
  if (letter == '\0') {
    handler_.Problem(line_number_, std::string("expected answer ") + next_letter_ +
                                       " or the ANSWER: line; an answer has one line");
    return;
  }
  if (letter != next_letter_) {
    handler_.Problem(line_number_, std::string("answer ") + letter + " where answer " +
                                       next_letter_ + " should come");
  }
  // Counts on from the place, not from the letter found: after A, B, B, D only the second B is
  // told, and D is again in turn.
  ++next_letter_;
  typing_.Answer(Behind(line, 2), line_number_);
}

void TextBankReader::EndQuestion() {
  part_ = Part::kBetween;
  if (const EntryBuffers* question = typing_.Finish()) handler_.Question(*question);
}

}  // namespace vellicor

/*
 * Splits the fed bytes into lines and passes each line through a state machine that follows the
 * layout of a question-and-answer file: title, author, then records. Feed gathers a line and keeps
 * its state in members between calls; EndLine gives the line to TakeLine, which picks a method by
 * part_. That method stores the line in record_, reports it, or moves part_ on and hands the same
 * line to another method. Finish comes once, after the last Feed, since a second call could hand
 * the last record on again.
 */
#include "qafile/reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "console/formatted.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

// One more than the longest line the writer forms, so that a longer one shows.
constexpr std::size_t kKeptLength = 81;

std::string ByteText(unsigned char byte) {
  char text[8];
  FormatInto(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

QaFileReader::QaFileReader(Handler& handler) : handler_(handler) { line_.reserve(kKeptLength); }

void QaFileReader::Feed(std::string_view bytes) {
  const std::array<bool, 256>& file_characters = FileCharacters();
  for (std::size_t at = 0; at < bytes.size();) {
    // A pending CR or end-of-file mark needs the next byte looked at by itself, so no run is taken
    // then.
    if (!carriage_return_ && end_mark_line_ == 0) {
      // Nearly every byte is one of a line's characters: they are taken as a run.
      std::size_t end = at;
      while (end < bytes.size() && file_characters[static_cast<unsigned char>(bytes[end])]) ++end;
      // line_ takes nothing more once it holds 81 bytes, while length_ counts on: a line of 102
      // ordinary bytes fed in one piece keeps 81 of them and has a length_ of 102.
      if (line_.size() < kKeptLength)
        line_.append(bytes.substr(at, std::min(end - at, kKeptLength)));
      length_ += end - at;
      at = end;
      if (at == bytes.size()) break;
    }
    const char c = bytes[at++];
    // The mark is reported only when another byte follows it. As the last byte of the file it
    // passes without a problem, and it is neither kept in line_ nor counted in length_.
    if (end_mark_line_ != 0) {
      Report(end_mark_line_, "end-of-file mark before the end of the file");
      end_mark_line_ = 0;
    }
    // carriage_return_ outlives the call, so a CR LF cut between two Feeds still counts as one
    // line end.
    if (c == '\n') {
      EndLine(carriage_return_ ? Ending::kCrLf : Ending::kLfAlone);
      continue;
    }
    if (carriage_return_) {
      // A CR that no LF follows is a byte of the line.
      carriage_return_ = false;
      if (!bad_byte_) Report(line_number_, "carriage return inside the line");
      bad_byte_ = true;
      if (line_.size() < kKeptLength) line_ += '\r';
      ++length_;
    }
    if (c == '\r') {
      carriage_return_ = true;
      continue;
    }
    if (c == kEndOfFileMark) {
      end_mark_line_ = line_number_;
      continue;
    }
    // An ordinary character can get here as the byte after a lone CR or an end-of-file mark, so it
    // is tested again. Within this loop bad_byte_ holds such reports, and those of a lone CR, to
    // one for the line.
    if (!IsFileCharacter(c) && !bad_byte_) {
      Report(line_number_,
             "byte " + ByteText(static_cast<unsigned char>(c)) + " that the program never writes");
      bad_byte_ = true;
    }
    if (line_.size() < kKeptLength) line_ += c;
    ++length_;
  }
}

// The open line is closed before part_ is looked at, as it may still change the part. A CR that
// waits for its LF becomes a byte of that line; a file that ends in CR LF leaves length_ at 0 and
// adds no line. A comment has no closing line of its own, so kComment is the regular place for the
// file to end.
void QaFileReader::Finish() {
  if (carriage_return_) {
    carriage_return_ = false;
    Report(line_number_, "carriage return inside the line");
    line_ += '\r';
    ++length_;
  }
  if (length_ > 0) EndLine(Ending::kNone);
  switch (part_) {
    case Part::kTitle:
      Report(1, "empty file: no title line (t>)");
      break;
    case Part::kAuthor:
      Report(2, "no author line (b>)");
      break;
    case Part::kBeforeRecords:
      break;
    case Part::kQuestion:
    case Part::kAnswers:
    case Part::kCorrect:
      Report(record_line_, "the file ends inside this record, before its comment line (c>)");
      break;
    case Part::kComment:
      FinishRecord();
      break;
  }
}

// Problems with the ending are reported before TakeLine, because a record that begins at this line
// takes over line_faulty_ there. The line's state is cleared only afterwards: the view passed on
// points into line_.
void QaFileReader::EndLine(Ending ending) {
  if (ending == Ending::kLfAlone) Report(line_number_, "line ended by LF alone, not by CR LF");
  if (ending == Ending::kNone) Report(line_number_, "last line not ended by CR LF");
  TakeLine(line_, length_);
  line_faulty_ = false;
  line_.clear();
  length_ = 0;
  carriage_return_ = false;
  bad_byte_ = false;
  ++line_number_;
}

void QaFileReader::TakeLine(std::string_view line, std::size_t length) {
  switch (part_) {
    case Part::kTitle:
    case Part::kAuthor:
      return Header(line, length);
    case Part::kBeforeRecords:
      return BeforeRecords(line);
    case Part::kQuestion:
      return Question(line, length);
    case Part::kAnswers:
      return Answers(line, length);
    case Part::kCorrect:
      return CorrectAnswer(line, length);
    case Part::kComment:
      return Comment(line, length);
  }
}

void QaFileReader::Header(std::string_view line, std::size_t length) {
  const LineStart start = StartOf(line);
  if (part_ == Part::kTitle) {
    part_ = Part::kAuthor;
    if (start == LineStart::kTitle) return CheckLength(length - kPrefixLength, kTextLimit, "title");
    Report(line_number_, "the first line is not the title line (t>)");
    if (start != LineStart::kAuthor) return;
  }
  part_ = Part::kBeforeRecords;
  if (start == LineStart::kAuthor) return CheckLength(length - kPrefixLength, kTextLimit, "author");
  Report(line_number_, "the second line is not the author line (b>)");
  // A title line is left out because BeforeRecords would report it a second time. Another line may
  // already begin a record.
  if (start != LineStart::kTitle) BeforeRecords(line);
}

bool QaFileReader::BeginsRecord(std::string_view line) const {
  return StartOf(line) == LineStart::kFirstQuestion || IsAnswerLine(line, 1);
}

void QaFileReader::BeforeRecords(std::string_view line) {
  // The kept size can stand for the length: a line of up to 80 bytes is kept whole, and a longer
  // one still shows at least 81, which is over the limit.
  if (BeginsRecord(line)) return StartRecord(line, line.size());
  switch (StartOf(line)) {
    case LineStart::kTitle:
      return Report(line_number_, "misplaced title line (t>)");
    case LineStart::kAuthor:
      return Report(line_number_, "misplaced author line (b>)");
    default:
      return Report(line_number_, "expected a question (q>) or a first answer (1>)");
  }
}

void QaFileReader::StartRecord(std::string_view line, std::size_t length) {
  record_line_ = line_number_;
  // A problem already reported at this first line, such as an ending by LF alone, counts against
  // the new record; those of earlier lines do not.
  record_faulty_ = line_faulty_;
  // Only the counts go back to zero. Slots beyond them may still hold lines of an earlier record
  // and must not be read.
  record_.QuestionCount = 0;
  record_.AnswerCount = 0;
  record_.CommentCount = 0;
  // The writer's slot 1 for a question without lines.
  record_.QuestionLines[1] = FirstQuestionLine("");
  if (StartOf(line) == LineStart::kFirstQuestion) {
    part_ = Part::kQuestion;
    count_ = 1;
    record_.QuestionLines[1] = std::string(line);
    record_.QuestionCount = 1;
    if (length == kPrefixLength) Report(line_number_, "empty first question line");
    return CheckLength(length - kPrefixLength, kTextLimit, "question line");
  }
  part_ = Part::kAnswers;
  count_ = 0;
  Answers(line, length);
}

// Only a 1> line ends the question; a line that starts with a> or c> is taken as question text.
// The tenth line is reported and dropped, later ones are dropped silently.
void QaFileReader::Question(std::string_view line, std::size_t length) {
  if (IsAnswerLine(line, 1)) {
    part_ = Part::kAnswers;
    count_ = 0;
    return Answers(line, length);
  }
  ++count_;
  if (count_ > kMaxQuestionLines) {
    if (count_ == kMaxQuestionLines + 1) Report(line_number_, "more than 9 question lines");
    return;
  }
  record_.QuestionLines[count_] = std::string(line);
  record_.QuestionCount = static_cast<float>(count_);
  // An empty line ends the question, unless it is the ninth.
  if (length == 0 && count_ < kMaxQuestionLines)
    Report(line_number_, "empty question line before the ninth");
  CheckLength(length, kTextLimit, "question line");
}

void QaFileReader::Answers(std::string_view line, std::size_t length) {
  const LineStart start = StartOf(line);
  const bool next_answer = IsAnswerLine(line, count_ + 1);
  // Answers are counted by position, not by their digit. After 1> and 2>, a 4> line is reported as
  // standing where answer 3 should come, goes into slot 3, and leaves 4> as the next answer
  // expected.
  if (next_answer || start == LineStart::kAnswer) {
    ++count_;
    if (!next_answer) {
      Report(line_number_, "answer " + std::string(1, line[0]) + " where answer " +
                               std::string(1, DigitOf(count_)) + " should come");
    }
    if (count_ > kMaxAnswers) {
      if (count_ == kMaxAnswers + 1) Report(line_number_, "more than 9 answers");
      return;
    }
    record_.AnswerLines[count_] = std::string(line);
    record_.AnswerCount = static_cast<float>(count_);
    if (length == kPrefixLength && count_ < kMaxAnswers)
      Report(line_number_, "empty answer before the ninth");
    return CheckLength(length - kPrefixLength, kAnswerLimit, "answer");
  }
  if (start == LineStart::kCorrectAnswer) return CorrectAnswer(line, length);
  if (start == LineStart::kFirstComment) {
    Report(line_number_, "no correct-answer line (a>) before the comment");
    part_ = Part::kComment;
    count_ = 0;
    return Comment(line, length);
  }
  // The unfinished record is given up without FinishRecord, and the same line starts the next one.
  if (start == LineStart::kFirstQuestion) {
    Report(line_number_, "the record before has no correct-answer line (a>)");
    return StartRecord(line, length);
  }
  Report(line_number_, "expected answer " + std::string(1, DigitOf(count_ + 1)) +
                           " or the correct-answer line (a>)");
}

// Serves two lines, told apart by part_: Answers passes the a> line while part_ is still kAnswers,
// and TakeLine passes the line after it once part_ is kCorrect.
void QaFileReader::CorrectAnswer(std::string_view line, std::size_t length) {
  if (part_ == Part::kAnswers) {
    // The correct-answer line itself.
    part_ = Part::kCorrect;
    if (count_ < kMinAnswers) Report(line_number_, "fewer than 2 answers");
    // Exactly one character may follow the prefix, so a>10 is reported. CorrectAnswerLine then
    // keeps its older text, but a reported record is not handed on.
    if (length != kPrefixLength + 1) {
      Report(line_number_, "the correct-answer line holds " +
                               std::to_string(length - kPrefixLength) + " characters, not one");
      return;
    }
    record_.CorrectAnswerLine = std::string(line);
    const int named = NamedAnswerOf(line);
    // count_ still holds the number of answers here: with two of them, a>3 is out of range.
    if (named < 1 || named > count_) {
      Report(line_number_, "correct answer " + std::string(TextOf(line)) +
                               " names no answer: the record has " + std::to_string(count_));
    }
    return;
  }
  // The line after it, which must begin the comment.
  if (StartOf(line) == LineStart::kFirstComment) {
    part_ = Part::kComment;
    count_ = 0;
    return Comment(line, length);
  }
  Report(line_number_, "expected the comment line (c>)");
  if (BeginsRecord(line)) return StartRecord(line, length);
  // The line counts as the first comment line without being stored. With count_ at 0, Comment
  // would take a q> line that follows as comment text instead of a new record.
  part_ = Part::kComment;
  count_ = 1;
}

void QaFileReader::Comment(std::string_view line, std::size_t length) {
  // Tested before the limit, so a q> or 1> line begins the next record even after more than
  // sixteen comment lines.
  if (count_ > 0 && BeginsRecord(line)) {
    FinishRecord();
    return StartRecord(line, length);
  }
  ++count_;
  if (count_ > kMaxCommentLines) {
    if (count_ == kMaxCommentLines + 1) Report(line_number_, "more than 16 comment lines");
    return;
  }
  record_.CommentLines[count_] = std::string(line);
  record_.CommentCount = static_cast<float>(count_);
  if (count_ == 1) return CheckLength(length - kPrefixLength, kTextLimit, "comment line");
  if (count_ == 2 && record_.CommentLines[1].size() == kPrefixLength)
    Report(line_number_, "comment lines after an empty first comment line");
  else if (length == 0 && count_ < kMaxCommentLines)
    Report(line_number_, "empty comment line before the sixteenth");
  CheckLength(length, kTextLimit, "comment line");
}

// The handler gets a reference to record_, which the next record overwrites, so it must copy what
// it wants to keep.
void QaFileReader::FinishRecord() {
  if (!record_faulty_) handler_.Record(record_, record_line_);
}

// A text of exactly `limit` characters passes. Callers take the prefix off first where the line
// has one.
void QaFileReader::CheckLength(std::size_t text_length, std::size_t limit, std::string_view what) {
  if (text_length <= limit) return;
  Report(line_number_, std::string(what) + " longer than " + std::to_string(limit) + " characters");
}

// line_faulty_ is kept apart from record_faulty_ because StartRecord resets the latter: a problem
// found before the line was known to begin a record would otherwise be lost.
void QaFileReader::Report(int line, std::string message) {
  found_problem_ = true;
  record_faulty_ = true;
  if (line == line_number_) line_faulty_ = true;
  handler_.Problem(FileProblem{line, std::move(message)});
}

}  // namespace vellicor

#include "commands/question_typing.h"

#include <algorithm>

#include "commands/bank_text.h"
#include "commands/shown_text.h"
#include "console/number_text.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr char kRefusedMark = '?';

// The number of a correct answer given as a letter, A (or a) for the first.
int LetterNumber(std::string_view text) {
  if (text.size() != 1) return 0;
  const char c = text[0];
  if (c >= 'A' && c < 'A' + kMaxAnswers) return c - 'A' + 1;
  if (c >= 'a' && c < 'a' + kMaxAnswers) return c - 'a' + 1;
  return 0;
}

}  // namespace

void QuestionTyping::Begin(int line) {
  line_ = line;
  faulty_ = false;
  question_ = answers_ = comments_ = Stage{};
  correct_.clear();
  correct_line_ = line;
}

bool QuestionTyping::Type(std::string_view utf8, int line, std::size_t limit, std::string_view what,
                          std::string& slot) {
  const std::size_t start = slot.size();
  if (auto fault = AppendFileCharacters(utf8, slot)) {
    Report(line, *fault);
    return false;
  }
  if (slot.size() - start > limit) {
    // Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
    std::string message(what);
    message.append(" longer than ").append(std::to_string(limit)).append(" characters");
    Report(line, message);
    return false;
  }
  return true;
}

void QuestionTyping::QuestionLine(std::string_view utf8, int line) {
  if (question_.ended) {
    if (utf8.empty()) return;
    Report(line, question_.count == kMaxQuestionLines
                     ? "more than 9 question lines"
                     : "question line after an empty one, which ends the question");
    return;
  }
  const int i = ++question_.count;
  std::string& slot = entry_.QuestionLines[i];
  slot.clear();
  // A text refused stands as a mark, so that the question goes on as it was given.
  if (!Type(utf8, line, kTextLimit, "question line", slot)) slot.assign(1, kRefusedMark);
  // Further question lines carry no prefix: one that begins as the first answer would end
  // the question when the file is read.
  if (i > 1 && IsAnswerLine(slot, 1))
    Report(line, "a question line beginning \"1>\" would be read as the first answer");
  if (i == kMaxQuestionLines) {
    question_.ended = true;
  } else if (slot.empty()) {
    --question_.count;
    question_.ended = true;
  }
}

void QuestionTyping::Answer(std::string_view utf8, int line) {
  if (answers_.ended) {
    if (utf8.empty()) return;
    Report(line, answers_.count == kMaxAnswers
                     ? "more than 9 answers"
                     : "answer after an empty one, which ends the answers");
    return;
  }
  const int k = ++answers_.count;
  std::string& slot = entry_.AnswerLines[k];
  // The answer's prefix, then its text, which is never longer than the writer would cut.
  StartAnswerLine(k, slot);
  if (!Type(utf8, line, kAnswerLimit, "answer", slot)) slot = AnswerLine(k, {&kRefusedMark, 1});
  const bool empty = TextOf(slot).empty();
  if (k == kMaxAnswers) {
    answers_.ended = true;
  } else if (empty) {
    --answers_.count;
    answers_.ended = true;
  }
}

void QuestionTyping::Correct(std::string_view text, int line) {
  correct_.assign(text);
  correct_line_ = line;
}

void QuestionTyping::CommentLine(std::string_view utf8, int line) {
  if (comments_.ended) {
    if (utf8.empty()) return;
    Report(line, comments_.count == kMaxCommentLines
                     ? "more than 16 comment lines"
                     : "comment line after an empty one, which ends the comment");
    return;
  }
  const int c = ++comments_.count;
  std::string& slot = entry_.CommentLines[c];
  slot.clear();
  if (!Type(utf8, line, kTextLimit, "comment line", slot)) slot.assign(1, kRefusedMark);
  // Further comment lines carry no prefix: one that begins as a record begins would start
  // another question when the file is read.
  if (c > 1 && (StartOf(slot) == LineStart::kFirstQuestion || IsAnswerLine(slot, 1)))
    Report(line, "a comment line beginning \"" + slot.substr(0, kPrefixLength) +
                     "\" would be read as the next question");
  if (c == kMaxCommentLines) {
    comments_.ended = true;
  } else if (slot.empty()) {
    if (c > 1) --comments_.count;
    comments_.ended = true;
  }
}

const EntryBuffers* QuestionTyping::Finish() {
  // The screens ask for one more line after the last one given: empty, it ends the stage,
  // but as a ninth question line, a ninth answer or a sixteenth comment line it counts.
  if (!question_.ended && question_.count == kMaxQuestionLines - 1)
    entry_.QuestionLines[++question_.count].clear();
  if (question_.count == 0) entry_.QuestionLines[1].clear();
  PrefixFirstQuestionLine(entry_.QuestionLines[1]);
  entry_.QuestionCount = static_cast<float>(question_.count);

  if (!answers_.ended && answers_.count == kMaxAnswers - 1) {
    ++answers_.count;
    entry_.AnswerLines[kMaxAnswers] = AnswerLine(kMaxAnswers, "");
  }
  entry_.AnswerCount = static_cast<float>(answers_.count);
  if (answers_.count < kMinAnswers) Report(line_, "fewer than 2 answers");

  const std::string_view correct = WithoutOuterBlanks(correct_);
  float number = static_cast<float>(LetterNumber(correct));
  // A number too large to be held names no answer either.
  if (number == 0) number = TryNumericValue(correct).value_or(-1);
  const std::optional<std::string> correct_line = CorrectAnswerLineFor(number);
  const int named = correct_line ? NamedAnswerOf(*correct_line) : -1;
  if (correct.empty()) {
    Report(correct_line_, "no correct answer given");
  } else if (named < 1 || named > answers_.count) {
    // What is taken, for the answers this question has.
    const int most = std::clamp(answers_.count, 1, kMaxAnswers);
    Report(correct_line_, "correct answer \"" + Excerpt(correct) +
                              "\" names no answer: give a number 1-" + std::to_string(most) +
                              " or a letter A-" + static_cast<char>('A' + most - 1));
  } else {
    entry_.CorrectAnswerLine = *correct_line;
  }

  if (!comments_.ended && comments_.count == kMaxCommentLines - 1)
    entry_.CommentLines[++comments_.count].clear();
  if (comments_.count == 0) {
    comments_.count = 1;
    entry_.CommentLines[1].clear();
  }
  PrefixFirstCommentLine(entry_.CommentLines[1]);
  entry_.CommentCount = static_cast<float>(comments_.count);
  return faulty_ ? nullptr : &entry_;
}

void QuestionTyping::Report(int line, const std::string& message) {
  faulty_ = true;
  problems_.Problem(line, message);
}

}  // namespace vellicor

#include "banks/ordered_typing.h"

#include <string>

#include "qafile/format.h"

namespace vellicor {

void OrderedTyping::Begin(int line) {
  gathering_ = shuffle_;
  if (gathering_) {
    question_.Clear(line);
  } else {
    typing_.Begin(line);
  }
}

bool OrderedTyping::Direct(std::size_t gathered, int most, std::string_view text) {
  if (gathering_ && gathered >= static_cast<std::size_t>(most)) {
    // An empty text past the last that a stage holds is passed over by the typing, so it
    // is not kept; any other is a problem at its own line: typed as given from here on.
    if (text.empty()) return false;
    TypeTexts(question_, false, typing_);
    gathering_ = false;
  }
  return !gathering_;
}

void OrderedTyping::QuestionLine(std::string_view utf8, int line, int column) {
  if (Direct(question_.question_lines.size(), kMaxQuestionLines, utf8))
    return typing_.QuestionLine(utf8, line, column);
  if (question_.question_lines.size() < kMaxQuestionLines)
    question_.question_lines.push_back({std::string(utf8), line, column});
}

void OrderedTyping::Answer(std::string_view utf8, int line, int column) {
  if (Direct(question_.answers.size(), kMaxAnswers, utf8))
    return typing_.Answer(utf8, line, column);
  if (question_.answers.size() < kMaxAnswers)
    question_.answers.push_back({std::string(utf8), line, column});
}

void OrderedTyping::Correct(std::string_view text, int line) {
  if (!gathering_) return typing_.Correct(text, line);
  question_.correct = {std::string(text), line};
}

void OrderedTyping::CommentLine(std::string_view utf8, int line, int column) {
  if (Direct(question_.comment_lines.size(), kMaxCommentLines, utf8))
    return typing_.CommentLine(utf8, line, column);
  if (question_.comment_lines.size() < kMaxCommentLines)
    question_.comment_lines.push_back({std::string(utf8), line, column});
}

const EntryBuffers* OrderedTyping::Finish() {
  if (gathering_) TypeTexts(question_, true, typing_);
  gathering_ = false;
  return typing_.Finish();
}

}  // namespace vellicor

#pragma once

// Questions at every limit of the file, for the round trips of the writers: nine question
// lines of 78 characters, nine answers of 77, sixteen comment lines, every character a line
// may hold; and the lines that the screens count even when empty.

#include <string>
#include <vector>

#include "qafile/entry_buffers.h"
#include "qafile/format.h"

namespace vellicor {

// Every byte a line may hold, blank first.
inline std::string EveryFileCharacter() {
  std::string all;
  for (int code = 0; code < 256; ++code) {
    if (FileCharacters()[code]) all += static_cast<char>(code);
  }
  return all;
}

// The text of `length` characters that begins at place `from` of every character, with no
// blank at either end.
inline std::string Text(std::size_t from, std::size_t length) {
  static const std::string all = EveryFileCharacter();
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += all[(from + i) % all.size()];
  if (text.front() == ' ') text.front() = 'x';
  if (text.back() == ' ') text.back() = 'y';
  return text;
}

inline EntryBuffers Entry(const std::vector<std::string>& lines,
                          const std::vector<std::string>& answers, int correct,
                          const std::vector<std::string>& comments) {
  EntryBuffers entry;
  for (std::size_t i = 0; i < lines.size(); ++i) entry.QuestionLines[i + 1] = lines[i];
  if (lines.empty()) entry.QuestionLines[1].clear();
  PrefixFirstQuestionLine(entry.QuestionLines[1]);
  entry.QuestionCount = static_cast<float>(lines.size());
  for (std::size_t k = 0; k < answers.size(); ++k)
    entry.AnswerLines[k + 1] = AnswerLine(static_cast<int>(k) + 1, answers[k]);
  entry.AnswerCount = static_cast<float>(answers.size());
  entry.CorrectAnswerLine = *CorrectAnswerLineFor(static_cast<float>(correct));
  for (std::size_t c = 0; c < comments.size(); ++c) entry.CommentLines[c + 1] = comments[c];
  if (comments.empty()) entry.CommentLines[1].clear();
  PrefixFirstCommentLine(entry.CommentLines[1]);
  entry.CommentCount = static_cast<float>(std::max<std::size_t>(comments.size(), 1));
  return entry;
}

// The questions each round trip must give back exactly, with a few texts that the forms
// read as markup.
inline std::vector<EntryBuffers> LimitQuestions() {
  std::vector<EntryBuffers> questions;
  std::vector<std::string> lines, answers, comments;
  for (int i = 0; i < 9; ++i) lines.push_back(Text(i * 78, 78));
  for (int k = 0; k < 9; ++k) answers.push_back(Text(k * 77 + 11, 77));
  for (int c = 0; c < 16; ++c) comments.push_back(Text(c * 78 + 23, 78));
  questions.push_back(Entry(lines, answers, 9, comments));
  questions.push_back(Entry(lines, answers, 1, {}));
  // The last line of each stage empty: the screens count it all the same.
  lines.back().clear();
  answers.back().clear();
  comments.back().clear();
  questions.push_back(Entry(lines, answers, 3, comments));
  questions.push_back(Entry({}, {"a", "b"}, 2, {}));
  questions.push_back(Entry({"//not a comment", "[html]", "::title::"},
                            {"%50%half", "a -> b", "{T}", "#4:1", "TRUE", "=x", "~y"}, 1,
                            {"####general", "\\n stays", "\"quoted\", [1, 2]"}));
  questions.push_back(Entry({"[plain]"}, {"%100%", "F"}, 2, {"c"}));
  questions.push_back(Entry({"$CATEGORY: x", "  indented", "ends in blanks  ", "x"}, {"T", "False"},
                            1, {"first", "  second  ", "z"}));
  return questions;
}

}  // namespace vellicor

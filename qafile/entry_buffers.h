#pragma once

#include <array>
#include <string>

namespace vellicor {

// The lines of one question, each already in the form in which it is written to the file.
struct EntryBuffers {
  std::array<std::string, 10> QuestionLines;  // slots 1 to 9
  float QuestionCount = 0;
  std::array<std::string, 10> AnswerLines;  // slots 1 to 9
  float AnswerCount = 0;
  float CorrectAnswerNumber = 0;
  std::string CorrectAnswerLine;
  std::array<std::string, 17> CommentLines;  // slots 1 to 16
  float CommentCount = 0;
};

}  // namespace vellicor

/*
 * Checks how a typed name becomes a question file name, which names the search pattern finds, and
 * what is cut off to list a file or to name its game file.
 */
#include "qafile/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"

namespace vellicor {
namespace {

TEST(FileNameTest, TypedNameGetsTheQuestionFileExtension) {
  EXPECT_EQ(QaFileName("QUIZ"), "QUIZ.TTF");
  EXPECT_EQ(QaFileName("A1"), "A1.TTF");
}

TEST(FileNameTest, TheSearchFindsQuestionFilesInAnyCaseAndNothingElse) {
  struct Case {
    std::string name;
    bool found;
  };
  // The star may stand for nothing, so ".ttf" alone is found, while the pattern must reach the
  // name's end, which rules out "QUIZ.TTFX".
  const Case kCases[] = {
      {"QUIZ.TTF", true},  {"quiz.ttf", true},   {"Quiz.Ttf", true}, {".ttf", true},
      {"QUIZ.TRV", false}, {"QUIZ.TTFX", false}, {"QUIZTTF", false}, {"QUIZ.TT", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WildcardMatch(QaFilePattern(), c.name), c.found);
  }
}

TEST(FileNameTest, ListedNameDropsTheExtension) {
  struct Case {
    std::string file_name, listed;
  };
  const Case kCases[] = {
      {"QUIZ.TTF", "QUIZ"}, {"quiz.ttf", "quiz"}, {"A.TTF", "A"},
      {".TTF", ""},         {"TTF", ""},          {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file_name);
    EXPECT_EQ(ListedName(c.file_name), c.listed);
  }
}

TEST(FileNameTest, GameFileReplacesTheLastThreeCharacters) {
  struct Case {
    std::string qa_file_name, game;
  };
  // Characters are dropped by count, without a look at what they are: "AB" is shorter than three,
  // so both go and only the new ending is left.
  const Case kCases[] = {
      {"QUIZ.TTF", "QUIZ.TRV"},
      {"quiz.ttf", "quiz.TRV"},
      {"A.TTF", "A.TRV"},
      {"TTF", "TRV"},
      {"AB", "TRV"},
      {"", "TRV"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.qa_file_name);
    EXPECT_EQ(GameFileName(c.qa_file_name), c.game);
  }
}

}  // namespace
}  // namespace vellicor

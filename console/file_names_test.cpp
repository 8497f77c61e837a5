/*
 * Runs WildcardMatch and IsHostFileName over tables of names and expected answers; no file system
 * is touched. Matching has one answer for both systems, a host name one for each, and kOnWindows
 * picks the one to expect when the test is built.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/files.h"

namespace vellicor {
namespace {

TEST(WildcardMatchTest, MatchesStarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In the row "a*b" and "abab", "b" first matches at index 1, which uses up the pattern with two
  // characters left. The matcher goes back to the star, lets it take one character more at each
  // try, and ends with "b" at index 3.
  const Case kCases[] = {
      {"*.ttf", "quiz.ttf", true},
      {"*.ttf", "QUIZ.TTF", true},
      {"*.TTF", "quiz.Ttf", true},
      {"*.ttf", "quiz.ttf.bak", false},
      {"*.ttf", "quizttf", false},
      {"*.ttf", ".ttf", true},
      {"*.ttf", "ttf", false},
      {"quiz.ttf", "QUIZ.TTF", true},
      {"quiz.ttf", "quiz.tt", false},
      {"quiz.tt", "quiz.ttf", false},
      {"q?iz.ttf", "quiz.ttf", true},
      {"q?iz.ttf", "qiz.ttf", false},
      {"????", "abcd", true},
      {"????", "abc", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*b", "abab", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"zip.exe", "ZIP.EXE", true},
      {"trivia.q&a", "TRIVIA.Q&A", true},
      // Only ASCII letters fold; other bytes must be equal.
      {"\xc4.ttf", "\xe4.ttf", false},
      {"[ab].ttf", "a.ttf", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// Each system's rule for a name of the folder: on both no separator and no way up; Windows
// keeps more characters for its devices, streams and wildcards.
TEST(IsHostFileNameTest, RefusesWhatCannotNameAFileHere) {
  struct Case {
    // A std::string, because a const char* would end the name "a\0b" at its NUL and the row would
    // test "a" instead.
    std::string name;
    bool on_unix;
    bool on_windows;
  };
  // The literal with \x81 is split because a hex escape takes in every hex digit that follows it,
  // and "BE" would be read as part of the number.
  const Case kCases[] = {
      {"QUIZ.TTF", true, true},
      {"trivia.q&a", true, true},
      {"with blank", true, true},
      {"...", true, true},
      {"\x81"
       "BER.TTF",
       true, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"a/b", false, false},
      {"/etc/passwd", false, false},
      {"../up", false, false},
      {std::string("a\0b", 3), false, false},
      {"a*b?.ttf", true, false},
      {"a\\b", true, false},
      {"C:zip", true, false},
      {"QUIZ.TTF:stream", true, false},
      {"\"quoted\"", true, false},
      {"a<b>c|d", true, false},
      {"\x01.TTF", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsHostFileName(c.name), kOnWindows ? c.on_windows : c.on_unix);
  }
}

}  // namespace
}  // namespace vellicor

/*
 * Checks how lines are formed from typed text, which numbers and bytes may be stored, how lines
 * are shown, and which slots of an EntryBuffers make up a record. It works in memory and calls
 * neither WriteHeader nor AppendRecord. Most expectations are literal strings, so a changed prefix
 * or limit shows up here. The record test fills slots beyond the counts on purpose, to prove that
 * the counts decide what is taken.
 */
#include "qafile/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/line_editing.h"

namespace vellicor {
namespace {

// Parentheses are needed: in braces the two values would be read as a list of characters.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(FormatTest, LinesFormedFromTypedText) {
  // Longer than both limits, so the same text shows the cut at 78 and, for answers, at 77.
  const std::string long_text = Repeat('x', 100);
  struct Case {
    const char* what;
    std::string line;
    std::string expected;
  };
  // The pairs at 77 and 78 characters guard the edge: a text of exactly the limit stays whole.
  // CutText neither adds nor removes a prefix, so text that looks like one passes unchanged.
  const Case kCases[] = {
      {"title", TitleLine("World capitals"), "t>World capitals"},
      {"empty title", TitleLine(""), "t>"},
      {"long title", TitleLine(long_text), "t>" + Repeat('x', 78)},
      {"title of 78 kept", TitleLine(Repeat('y', 78)), "t>" + Repeat('y', 78)},
      {"author", AuthorLine("Quiz club"), "b>Quiz club"},
      {"long author", AuthorLine(long_text), "b>" + Repeat('x', 78)},
      {"byte above 127 kept", TitleLine("caf\x82"), "t>caf\x82"},
      {"blanks kept", AuthorLine("  two  "), "b>  two  "},
      {"question text cut", CutText(long_text), Repeat('x', 78)},
      {"first question line", FirstQuestionLine("Which city"), "q>Which city"},
      {"question without lines", FirstQuestionLine(""), "q>"},
      {"comment that reads like a prefix", CutText("q>not a question"), "q>not a question"},
      {"first comment line", FirstCommentLine("larger"), "c>larger"},
      {"no comment", FirstCommentLine(""), "c>"},
      {"answer 1", AnswerLine(1, "Sydney"), "1>Sydney"},
      {"answer 9 empty", AnswerLine(9, ""), "9>"},
      {"long answer", AnswerLine(3, long_text), "3>" + Repeat('x', 77)},
      {"answer of 77 kept", AnswerLine(2, Repeat('z', 77)), "2>" + Repeat('z', 77)},
      {"label", AnswerLabel(4), "4 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line, c.expected);
  }
}

TEST(FormatTest, CorrectAnswerLineRoundsHalfToEvenAndRefusesWhatCannotBeStored) {
  struct Case {
    float number;
    std::optional<std::string> expected;
  };
  // The stored code is 48 plus the rounded number: 10 gives 58, which is ":", and 207 gives 255,
  // the last one allowed. Infinity stays infinite through the rounding and fails a bound; NaN
  // fails every comparison, which is why it is refused too.
  const Case kCases[] = {
      {2, "a>2"},
      {2.5f, "a>2"},
      {3.5f, "a>4"},
      {2.4f, "a>2"},
      {2.6f, "a>3"},
      {0, "a>0"},
      {5, "a>5"},
      {10, "a>:"},
      {-16, "a> "},                  // code 32, the lowest character kept
      {-16.5f, "a> "},               // -16 after rounding to the even neighbour
      {-17, std::nullopt},           // code 31, a control character
      {-38, std::nullopt},           // code 10 would end the line
      {-48, std::nullopt},           // code 0
      {207, std::string("a>\xff")},  // code 255
      {207.5f, std::nullopt},        // rounds to 208: code 256
      {1e30f, std::nullopt},
      {-1e30f, std::nullopt},
      {std::numeric_limits<float>::infinity(), std::nullopt},
      {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(CorrectAnswerLineFor(c.number), c.expected);
  }
}

// A line holds what the line editor types: never a line's end, nor the end-of-file mark
// that would cut the file short for the game.
TEST(FormatTest, AFileCharacterIsOneTheEditorTypes) {
  for (const char c : {'\r', '\n', '\x1A', '\0'}) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(IsFileCharacter(c));
  }
  // Only agreement with IsTypedCharacter is asked here, so the test does not settle whether a tab
  // or code 127 can be typed.
  for (const char c : {' ', 'a', '~', '\x7F', '\x82', '\xFF', '\t'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
    EXPECT_EQ(IsFileCharacter(c), IsTypedCharacter(c));
  }
  // Two fixed answers, since the comparison above would also hold if both functions refused every
  // byte.
  EXPECT_TRUE(IsFileCharacter('a'));
  EXPECT_TRUE(IsFileCharacter('\x82'));
}

TEST(FormatTest, ShownLinesLoseTheirPrefix) {
  struct Case {
    std::string line;
    std::string text;
    std::string answer;
  };
  // ShownAnswer keeps the first character whatever it is and puts a blank in place of the second,
  // so "q>" becomes "q " although it is no answer.
  const Case kCases[] = {
      {"2>Canberra", "Canberra", "2 Canberra"},
      {"9>", "", "9 "},
      {"q>", "", "q "},
      {"c>two  blanks ", "two  blanks ", "c two  blanks "},
      {"a>:", ":", "a :"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(TextOf(c.line), c.text);
    EXPECT_EQ(ShownAnswer(c.line), c.answer);
  }
}

TEST(FormatTest, RecordHoldsTheCountedLinesInFileOrder) {
  EntryBuffers entry;
  // Slot 0 is left empty because the counted slots start at 1. Each "left over" stands one slot
  // past its count and must not appear in the record; the slots not listed are empty strings.
  entry.QuestionLines = {"", "q>Which city is the capital", "of Australia?", "left over"};
  entry.QuestionCount = 2;
  entry.AnswerLines = {"", "1>Sydney", "2>Canberra", "3>Melbourne", "4>left over"};
  entry.AnswerCount = 3;
  entry.CorrectAnswerLine = "a>2";
  entry.CommentLines = {"", "c>Sydney and Melbourne are larger,", "but neither is the capital.",
                        "left over"};
  entry.CommentCount = 2;
  EXPECT_EQ(
      RecordLines(entry),
      (std::vector<std::string>{
          "q>Which city is the capital", "of Australia?", "1>Sydney", "2>Canberra", "3>Melbourne",
          "a>2", "c>Sydney and Melbourne are larger,", "but neither is the capital."}));

  // Without question lines slot 1 ("q>" alone) is not written; an empty sixteenth comment
  // line is.
  entry.QuestionLines[1] = "q>";
  entry.QuestionCount = 0;
  // Answer 3 is still in its slot, but the lower count leaves it out.
  entry.AnswerCount = 2;
  entry.CommentLines[16] = "";
  // Overwrites the "left over" in slot 3, as with a count of 16 every comment slot now belongs to
  // the record.
  for (int c = 2; c <= 15; ++c) entry.CommentLines[c] = "line " + std::to_string(c);
  entry.CommentCount = 16;
  const std::vector<std::string> lines = RecordLines(entry);
  // ASSERT ends the test here on a wrong count, before the lines below index into a vector that
  // may be too short.
  ASSERT_EQ(lines.size(), 2u + 1u + 16u);
  EXPECT_EQ(lines.front(), "1>Sydney");
  // Two answers fill places 0 and 1, so the correct answer is at 2 and the comment starts at 3; a
  // written "q>" would shift them all.
  EXPECT_EQ(lines[2], "a>2");
  EXPECT_EQ(lines[3], "c>Sydney and Melbourne are larger,");
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
}  // namespace vellicor

/*
 * Checks how long text is broken into lines. The first test calls WrappedLines directly with a
 * limit of 10; the second feeds a header and one CSV row through CsvBankReader into a
 * BankCollector and compares the problems, the wrap count and the line counts of the entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/csv_reader.h"
#include "banks/question_typing.h"

namespace vellicor {
namespace {

TEST(WrappedLinesTest, ALongTextBreaksAtTheLastBlankThatLeavesRoom) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  };
  // "abcd efghi" is exactly ten characters and stays whole; two more push the "j" to a second
  // line.
  const Case kCases[] = {
      {"", {""}},
      {"short", {"short"}},
      {"abcd efghi", {"abcd efghi"}},
      {"abcd efghi j", {"abcd efghi", "j"}},
      // The blanks at a break go; a blank just past the limit still breaks there.
      {"abcd   efghij", {"abcd", "efghij"}},
      {"abcdefghij klm", {"abcdefghij", "klm"}},
      {"abcdefghij    ", {"abcdefghij"}},
      // A word longer than a line is cut where the line ends.
      {"abcdefghijklmno", {"abcdefghij", "klmno"}},
      {"ab abcdefghijklmnopqrstuvwxy", {"ab", "abcdefghij", "klmnopqrst", "uvwxy"}},
      {"   abcdefghijkl", {"   abcdefg", "hijkl"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedLines(c.text, 10), c.lines);
  }
}

// What wraps: question and comment lines, as far as the lines of their stage go; an answer
// never.
TEST(WrappedLinesTest, QuestionAndCommentLinesWrapWithinTheirStage) {
  const std::string kHeader = "question,answer 1,answer 2,correct,comment\n";
  const std::string word9 = "abcdefgh ";  // nine characters: eight and a blank
  std::string nine_lines, ten_lines, seventeen_lines;
  // 72 words of nine characters fill the nine lines a question has; the one word more in ten_lines
  // needs a tenth.
  for (int i = 0; i < 9 * 8; ++i) nine_lines += word9;  // eight words a line
  for (int i = 0; i < 9 * 8 + 1; ++i) ten_lines += word9;
  for (int i = 0; i < 16 * 8 + 1; ++i) seventeen_lines += word9;
  struct Case {
    const char* what;
    std::string row;
    int question_lines, comment_lines;
    std::vector<std::string> problems;
    int wrapped;
  };
  // In the last case 78 letters fill the first line, so the break falls at the blank and "1>x"
  // opens the second. The "2:" of the problems is the row's line, after the header.
  const Case kCases[] = {
      {"a question of nine lines' length", nine_lines + ",a,b,1,\n", 9, 1, {}, 1},
      {"a question of ten",
       ten_lines + ",a,b,1,\n",
       0,
       0,
       {"2: more than 9 question lines, wrapped onto the lines a question has"},
       1},
      {"a comment of seventeen",
       "q,a,b,1," + seventeen_lines + "\n",
       0,
       0,
       {"2: more than 16 comment lines, wrapped onto the lines a comment has"},
       1},
      {"an answer",
       "q," + std::string(78, 'a') + ",b,1,\n",
       0,
       0,
       {"2: answer longer than 77 characters"},
       0},
      {"a second question line wrapped to begin as an answer",
       "\"" + std::string(78, 'q') + " 1>x\",a,b,1,\n",
       0,
       0,
       {"2: a question line beginning \"1>\" would be read as the first answer"},
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BankCollector bank;
    // Counts wrapped texts, not breaks: the question of nine lines gives 1. It starts at zero for
    // each case.
    int wrapped = 0;
    CsvBankReader reader(bank, TypingRules{Punctuation::kPlain, nullptr, &wrapped});
    FeedAll(reader, kHeader + c.row);
    EXPECT_EQ(bank.problems, c.problems);
    EXPECT_EQ(wrapped, c.wrapped);
    // A case with problems ends here, so its line counts of 0 are not compared.
    if (!c.problems.empty()) continue;
    ASSERT_EQ(bank.entries.size(), 1u);
    EXPECT_EQ(bank.entries[0].QuestionCount, static_cast<float>(c.question_lines));
    EXPECT_EQ(bank.entries[0].CommentCount, static_cast<float>(c.comment_lines));
    // Question lines are numbered from 1, and the first may be two characters longer than the
    // rest.
    for (int i = 1; i <= c.question_lines; ++i)
      EXPECT_LE(bank.entries[0].QuestionLines[i].size(), i == 1 ? 80u : 78u) << i;
  }
}

}  // namespace
}  // namespace vellicor

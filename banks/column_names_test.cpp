/*
 * Checks the lookup of header names by whole rows, since what "answer" means depends on its
 * neighbours, and then each name of the row by itself through IsColumnName. A second test pins the
 * exact wording of the list of names, so a name added to the tables of column_names.cpp changes
 * the text expected here.
 */
#include "banks/column_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/csv_reader.h"

namespace vellicor {
namespace {

constexpr int kQ = kQuestionColumn, kC = kCorrectColumn, kN = kCommentColumn;
// The column of answer k, counted from 1, so that A(1) is kFirstAnswerColumn itself.
constexpr int A(int k) { return kFirstAnswerColumn + k - 1; }

TEST(ColumnNamesTest, HeadersOfOtherTemplatesGiveTheirColumns) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::optional<int>> columns;
  };
  // A column named twice is no fault at this level: "note" and "feedback" both give kN. The row of
  // refused names holds near misses, such as "answer 0" below the first number and "option J" one
  // letter past the last.
  const Case kCases[] = {
      {{"question", "answer 1", "answer 9", "correct", "comment"}, {kQ, A(1), A(9), kC, kN}},
      {{"Question", "Option A", "Option B", "Option C", "Answer"}, {kQ, A(1), A(2), A(3), kC}},
      {{" QUESTION ", "option 1", "OPTION9", "Correct Answer", "Explanation"},
       {kQ, A(1), A(9), kC, kN}},
      {{"choice A", "Choice i", "choice 5", "correct option", "notes"}, {A(1), A(9), A(5), kC, kN}},
      {{"Answer A", "answer b", "Right answer", "note", "feedback"}, {A(1), A(2), kC, kN, kN}},
      // "answer" alone beside answers named by the same word is none of them.
      {{"question", "answer 1", "answer 2", "answer"}, {kQ, A(1), A(2), std::nullopt}},
      {{"answer", "Answer B", "option c"}, {std::nullopt, A(2), A(3)}},
      {{"answer", "option 1", "option 2"}, {kC, A(1), A(2)}},
      {{"answer 0", "answer 10", "option J", "choice", "answers", "correctly", "q", ""},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt}},
      {{"ques tion", "c o m m e n t", "correct\tanswer"}, {kQ, kN, kC}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.names));
    EXPECT_EQ(HeaderColumns(c.names), c.columns);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // Alone, "answer" is a name a header may give.
      EXPECT_EQ(IsColumnName(c.names[i]), c.columns[i].has_value() || c.names[i] == "answer")
          << c.names[i];
    }
  }
}

// The word "answer" is listed with letters only, as its numbers already stand before the bracket.
TEST(ColumnNamesTest, TheNamesTakenAreListedForTheUnknownColumnsProblem) {
  EXPECT_EQ(ColumnNamesTaken(),
            "question, answer 1 to answer 9 (also answer A to I, option 1 to 9 or A to I, "
            "choice 1 to 9 or A to I), correct (also correct answer, correct option, right "
            "answer, answer), comment (also explanation, note, notes, feedback)");
}

}  // namespace
}  // namespace vellicor

/*
 * Checks the GIFT writer by writing questions into one string and feeding it through the GIFT
 * reader, then by giving it texts with a blank at an end, which must be refused. Since the
 * questions share that string, a missing escape or separator in one can also spoil those after it.
 */
#include "banks/gift_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/gift_reader.h"
#include "banks/limit_questions_test.h"

namespace vellicor {
namespace {

TEST(GiftWriterTest, ReadBackEveryQuestionIsTheSame) {
  std::string gift;
  const std::vector<EntryBuffers> questions = LimitQuestions();
  for (const EntryBuffers& question : questions) {
    EXPECT_EQ(AppendGiftQuestion(question, gift), std::nullopt);
  }
  BankCollector bank;
  GiftBankReader reader(bank);
  FeedAll(reader, gift);
  EXPECT_EQ(bank.problems, std::vector<std::string>{});
  // Stops the test on a differing count, since the loop below indexes both vectors up to
  // questions.size().
  ASSERT_EQ(bank.entries.size(), questions.size());
  for (std::size_t q = 0; q < questions.size(); ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(RecordLines(bank.entries[q]), RecordLines(questions[q]));
  }
  EXPECT_EQ(reader.left_out_feedback(), 0);
}

TEST(GiftWriterTest, BlanksAtTheEndsOfATextAreSaidNotToStand) {
  struct Case {
    EntryBuffers question;
    std::string problem;
  };
  const Case cases[] = {
      {Entry({" lead"}, {"a", "b"}, 1, {}),
       "a blank at the start or the end of the question cannot stand in GIFT"},
      {Entry({"a", "trail "}, {"a", "b"}, 1, {}),
       "a blank at the start or the end of the question cannot stand in GIFT"},
      {Entry({"q"}, {"a", "b "}, 1, {}),
       "a blank at the start or the end of answer 2 cannot stand in GIFT"},
      {Entry({"q"}, {"a", "b"}, 1, {" c"}),
       "a blank at the start or the end of the comment cannot stand in GIFT"},
  };
  for (const Case& c : cases) {
    // Starting from a string that is not empty shows that a refusal neither appends to it nor
    // clears it.
    std::string gift = "before";
    EXPECT_EQ(AppendGiftQuestion(c.question, gift), c.problem);
    EXPECT_EQ(gift, "before");
  }
}

}  // namespace
}  // namespace vellicor

/*
 * Builds small banks as strings, reads each one both in its given order and shuffled, and compares
 * what the two readings hand on. Read joins a reader to a fresh BankCollector, feeds it the whole
 * bank and returns the collector, so a test works on finished results. Faulty banks must give the
 * same problems either way; sound ones must give the same texts, with the correct answer's number
 * following its text to the new place. The text and CSV readers both go through this same path.
 */
#include "banks/question_typing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/csv_reader.h"
#include "banks/text_reader.h"

namespace vellicor {
namespace {

// The letters run on from 'A', as TextBankReader expects them: nine answers end at I, so a case
// can go on with "J." and the only fault is the number of answers.
std::string Lettered(int count) {
  std::string answers;
  for (int k = 0; k < count; ++k) answers += std::string(1, 'A' + k) + ". answer " + "\n";
  return answers;
}

template <typename Reader>
BankCollector Read(const std::string& bank, bool shuffle) {
  // Declared before the reader, which keeps a reference to it as its handler.
  BankCollector collected;
  Reader reader(collected, shuffle);
  FeedAll(reader, bank);
  // Sorted so that two readings compare equal whatever order they met the problems in; a problem
  // reported twice still counts twice.
  std::sort(collected.problems.begin(), collected.problems.end());
  return collected;
}

// A faulty question is refused shuffled with the problems it has as given: the typing sees the
// same texts, in another order at most.
TEST(ShuffledTypingTest, AFaultyQuestionHasTheSameProblemsShuffled) {
  struct Case {
    const char* what;
    std::string bank;
    bool csv;
  };
  std::string many_lines, many_answers;
  for (int i = 0; i < 12; ++i) many_lines += "line " + std::to_string(i) + "\n";
  // Far more answers than a question holds: typed as given from the tenth on.
  for (int k = 0; k < 40; ++k) many_answers += "A. same\n";
  // The text cases spread a question over lines, while in the CSV cases a quoted cell holds a real
  // line break. In the last case 16 * 78 makes 1248 characters, sixteen rows of 78, and the "ok"
  // line before them makes a seventeenth.
  const Case kCases[] = {
      {"ten answers", "q\n" + Lettered(9) + "J. ten\nANSWER: A\n", false},
      {"twelve question lines", many_lines + "A. a\nB. b\nANSWER: B\n", false},
      {"answers past those a question holds", "q\n" + many_answers + "ANSWER: A\n", false},
      {"an answer too long", "q\nA. " + std::string(90, 'x') + "\nB. b\nANSWER: B\n", false},
      {"no such answer", "q\nA. a\nB. b\nANSWER: C\n", false},
      {"an answer of two lines", "question,answer 1,answer 2,answer 3,correct\nq,a,\"b\nc\",d,2\n",
       true},
      {"an empty answer before another", "question,answer 1,answer 2,answer 3,correct\nq,a,,d,1\n",
       true},
      {"a comment too long for its sixteen lines",
       "question,answer 1,answer 2,correct,comment\nq,a,b,1,\"ok\n" +
           std::string(std::size_t{16} * 78, 'c') + "\"\n",
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const BankCollector given =
        c.csv ? Read<CsvBankReader>(c.bank, false) : Read<TextBankReader>(c.bank, false);
    const BankCollector shuffled =
        c.csv ? Read<CsvBankReader>(c.bank, true) : Read<TextBankReader>(c.bank, true);
    // Without this, a bank that both readings accept would pass the next check with two empty
    // lists.
    EXPECT_NE(given.problems, std::vector<std::string>{});
    EXPECT_EQ(shuffled.problems, given.problems);
    EXPECT_EQ(shuffled.questions, 0);
  }
}

// A sound question comes whole either way: the same lines, the answers in another order,
// the correct answer still naming the right one, a comment kept; whether the correct cell
// gives the answer's number, its letter or its text.
TEST(ShuffledTypingTest, ASoundQuestionKeepsItsTextsAndItsRightAnswer) {
  // Every spelling names answer 2, Jupiter: its number, its letter in lower case, its text, the
  // text between blanks, and the number with a decimal part.
  for (const char* correct : {"2", "b", "Jupiter", " Jupiter ", "2.0"}) {
    SCOPED_TRACE(correct);
    // The question and the comment each hold a line break, so both fill two lines. The fifth
    // answer's cell is empty and last, so four answers count. The correct cell is quoted, which
    // keeps the blanks of " Jupiter " in it.
    const std::string bank =
        "question,answer 1,answer 2,answer 3,answer 4,answer 5,correct,comment\n"
        "\"Which is\nthe largest?\",Mars,Jupiter,Venus,Mercury,,\"" +
        std::string(correct) + "\",\"one\ntwo\"\n";
    const BankCollector given = Read<CsvBankReader>(bank, false);
    const BankCollector shuffled = Read<CsvBankReader>(bank, true);
    // ASSERT and not EXPECT: entries[0] is read below and must exist.
    ASSERT_EQ(given.entries.size(), 1u);
    ASSERT_EQ(shuffled.entries.size(), 1u);
    EXPECT_EQ(shuffled.problems, std::vector<std::string>{});
    const EntryBuffers& a = given.entries[0];
    const EntryBuffers& b = shuffled.entries[0];
    EXPECT_EQ(b.QuestionCount, a.QuestionCount);
    EXPECT_EQ(b.QuestionLines[1], a.QuestionLines[1]);
    EXPECT_EQ(b.QuestionLines[2], a.QuestionLines[2]);
    EXPECT_EQ(b.CommentCount, a.CommentCount);
    EXPECT_EQ(b.CommentLines[2], a.CommentLines[2]);
    ASSERT_EQ(b.AnswerCount, 4);
    std::vector<std::string> answers_a, answers_b;
    for (int k = 1; k <= 4; ++k) {
      // Compared by TextOf, since a line also carries the number of its place, which changes when
      // the answer moves.
      answers_a.emplace_back(TextOf(a.AnswerLines[k]));
      answers_b.emplace_back(TextOf(b.AnswerLines[k]));
    }
    // The order is a stable one, so this holds for these very texts; other answers might happen to
    // keep their given order and fail here.
    EXPECT_NE(answers_b, answers_a);
    EXPECT_EQ(TextOf(b.AnswerLines[NamedAnswerOf(b.CorrectAnswerLine)]), "Jupiter");
    // Sorted only after the order and the correct answer are checked. Equal sorted lists show that
    // no answer was lost, doubled or changed.
    std::sort(answers_a.begin(), answers_a.end());
    std::sort(answers_b.begin(), answers_b.end());
    EXPECT_EQ(answers_b, answers_a);
  }
}

// Eight answers given: the ninth, empty, is the one the screens add, and it stays last.
TEST(ShuffledTypingTest, TheEmptyNinthAnswerStaysLast) {
  const BankCollector given = Read<TextBankReader>("q\n" + Lettered(8) + "ANSWER: C\n", false);
  for (const std::string letters : {"ABCDEFGH", "HGFEDCBA"}) {
    SCOPED_TRACE(letters);
    std::string bank = "q\n";
    // The markers still run from A to H, as the reader demands; only the texts follow `letters`,
    // so the second bank begins with "A. answer H".
    for (std::size_t k = 0; k < letters.size(); ++k)
      bank += std::string(1, static_cast<char>('A' + k)) + ". answer " + letters[k] + "\n";
    const BankCollector shuffled = Read<TextBankReader>(bank + "ANSWER: C\n", true);
    // A refused question leaves no entry, so the problems are printed to tell why.
    ASSERT_EQ(shuffled.entries.size(), 1u) << testing::PrintToString(shuffled.problems);
    const EntryBuffers& b = shuffled.entries[0];
    ASSERT_EQ(b.AnswerCount, 9);
    EXPECT_EQ(b.AnswerLines[9], "9>");
    std::vector<std::string> answers;
    for (int k = 1; k <= 8; ++k) answers.emplace_back(TextOf(b.AnswerLines[k]));
    // "ANSWER: C" names the third answer given: letters[2] is 'C' in the first bank and 'F' in the
    // second.
    EXPECT_EQ(TextOf(b.AnswerLines[NamedAnswerOf(b.CorrectAnswerLine)]),
              letters == "ABCDEFGH" ? "answer C" : "answer F");
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"answer A", "answer B", "answer C", "answer D",
                                                 "answer E", "answer F", "answer G", "answer H"}));
  }
  ASSERT_EQ(given.entries.size(), 1u);
  EXPECT_EQ(given.entries[0].AnswerLines[9], "9>");
}

}  // namespace
}  // namespace vellicor

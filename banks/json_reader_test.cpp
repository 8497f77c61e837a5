#include "banks/json_reader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <stdexcept>
#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/json_writer.h"
#include "banks/limit_questions_test.h"

namespace vellicor {
namespace {

const char kBank[] =
    "[\n"
    "  {\"question\": \"Which city is the capital\\nof Australia?\",\n"
    "   \"answers\": [\"Sydney\", \"Canberra\", \"Melbourne\"], \"correct\": 2,\n"
    "   \"comment\": \"Sydney and Melbourne are larger,\\r\\nbut neither is the capital.\"},\n"
    "  {\"answers\": [\"six\", \"eight\"], \"correct\": \"b\", \"question\": \"How many legs "
    "has a spider?\"},\n"
    "  {\"question\": \"Caf\\u00e9 or \xC2\xBD?\", \"answers\": [\"yes\", \"no\"], "
    "\"correct\": 1.0}\n"
    "]\n";

TEST(JsonBankTest, TheQuestionsGiveTheirFileHoweverTheBankIsSplit) {
  for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE(step);
    BankCollector bank;
    JsonBankReader reader(bank);
    FeedAll(reader, kBank, step);
    EXPECT_EQ(bank.problems, std::vector<std::string>{});
    EXPECT_EQ(
        bank.file,
        RecordBytes({"q>Which city is the capital", "of Australia?", "1>Sydney", "2>Canberra",
                     "3>Melbourne", "a>2", "c>Sydney and Melbourne are larger,",
                     "but neither is the capital.", "q>How many legs has a spider?", "1>six",
                     "2>eight", "a>2", "c>", "q>Caf\x82 or \xAB?", "1>yes", "2>no", "a>1", "c>"}));
  }
}

TEST(JsonBankTest, AFaultyQuestionIsRefusedAtTheLineItsObjectBegins) {
  struct Case {
    std::string object;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"hint\": \"x\"}",
       {"3: unknown member \"hint\""}},
      {"{\"question\": [\"q\"], \"answers\": [\"a\", \"b\"], \"correct\": 1}",
       {"3: \"question\" is a string"}},
      {"{\"question\": \"q\", \"answers\": \"a, b\", \"correct\": 1}",
       {"3: \"answers\" is an array of strings", "3: fewer than 2 answers",
        "3: correct answer \"1\" names no answer and is the text of none: give a number 1-1, a "
        "letter A-A or the "
        "text of one answer"}},
      {"{\"question\": \"q\",\n \"answers\": [\"a\", 2], \"correct\": 1}",
       {"3: \"answers\" is an array of strings", "3: fewer than 2 answers",
        "3: correct answer \"1\" names no answer and is the text of none: give a number 1-1, a "
        "letter A-A or the "
        "text of one answer"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\\nc\"], \"correct\": 1}",
       {"3: an answer has one line"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": true}",
       {"3: \"correct\" is a number 1 to 9 or a letter A to I", "3: no correct answer given"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 3}",
       {"3: correct answer \"3\" names no answer and is the text of none: give a number 1-2, a "
        "letter A-B or the "
        "text of one answer"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"comment\": 5}",
       {"3: \"comment\" is a string"}},
      {"\"just text\"", {"3: each question is an object"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"correct\": 2}",
       {"3: the member \"correct\" given twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    BankCollector bank;
    JsonBankReader reader(bank);
    FeedAll(reader,
            "[{\"question\": \"before\", \"answers\": [\"a\", \"b\"], \"correct\": 1},\n\n" +
                c.object +
                ",\n{\"question\": \"after\", \"answers\": [\"a\", \"b\"], \"correct\": 1}]");
    EXPECT_EQ(bank.problems, c.problems);
    EXPECT_EQ(bank.questions, 2);
  }
}

TEST(JsonBankTest, WhatIsNoBankIsOneProblem) {
  struct Case {
    std::string bank;
    std::string problem;
  };
  const Case cases[] = {
      {"{\"question\": \"q\"}", "1: a JSON bank is an array of questions"},
      {"\n\"text\"", "2: a JSON bank is an array of questions"},
      {"[{\"question\": \"q\",\n\"answers\": [\"a\" \"b\"]}]",
       "2: not JSON: syntax error while parsing array - unexpected string literal; expected ']'"},
      {"",
       "1: not JSON: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      {"[]\n[]",
       "2: not JSON: syntax error while parsing value - unexpected '['; expected end "
       "of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    BankCollector bank;
    JsonBankReader reader(bank);
    FeedAll(reader, c.bank);
    EXPECT_EQ(bank.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(bank.questions, 0);
  }
}

TEST(JsonBankTest, ReadBackEveryWrittenQuestionIsTheSame) {
  const std::vector<EntryBuffers> questions = LimitQuestions();
  std::string json(kJsonBankStart);
  for (std::size_t q = 0; q < questions.size(); ++q) AppendJsonQuestion(questions[q], q == 0, json);
  json += kJsonBankEnd;
  BankCollector bank;
  JsonBankReader reader(bank);
  FeedAll(reader, json);
  EXPECT_EQ(bank.problems, std::vector<std::string>{});
  ASSERT_EQ(bank.entries.size(), questions.size());
  for (std::size_t q = 0; q < questions.size(); ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(RecordLines(bank.entries[q]), RecordLines(questions[q]));
  }
}

// The handler runs on the parser's thread: what it throws reaches the caller's Feed.
TEST(JsonBankTest, WhatTheHandlerThrowsEndsTheFeedThatGaveTheQuestion) {
  struct Throwing : BankCollector {
    void Question(const EntryBuffers&) override { throw std::runtime_error("disk full"); }
  } bank;
  JsonBankReader reader(bank);
  reader.Feed("[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], ");
  try {
    reader.Feed("\"correct\": 1}, ");
    ADD_FAILURE() << "the Feed that completed the question did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk full");
  }
  reader.Feed("{}]");
  reader.Finish();
}

#ifndef _WIN32
// Signals stay with the caller's thread, whose handlers clean up the run's files.
TEST(JsonBankTest, TheParsersThreadTakesNoSignal) {
  struct Masks : BankCollector {
    void Question(const EntryBuffers&) override {
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      int_blocked = sigismember(&mask, SIGINT) == 1;
      term_blocked = sigismember(&mask, SIGTERM) == 1;
    }
    bool int_blocked = false;
    bool term_blocked = false;
  } bank;
  JsonBankReader reader(bank);
  FeedAll(reader, "[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1}]");
  EXPECT_TRUE(bank.int_blocked);
  EXPECT_TRUE(bank.term_blocked);
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0);
}
#endif

TEST(JsonBankTest, AReaderLeftUnfinishedEndsItsParser) {
  BankCollector bank;
  {
    JsonBankReader reader(bank);
    reader.Feed("[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1}, {");
  }
  EXPECT_EQ(bank.questions, 1);
}

}  // namespace
}  // namespace vellicor

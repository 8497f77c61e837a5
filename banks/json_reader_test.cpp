/*
 * Runs JsonBankReader on whole texts and compares what a BankCollector has gathered: problems,
 * questions and the resulting records. Most tests give their text through FeedAll; the last two
 * call Feed themselves, because there it matters where a piece ends or that Finish is missing.
 * Problems are compared as full strings with their line numbers, so a change of wording or of
 * counting in the parser or the form shows here.
 */
#include "banks/json_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/json_writer.h"
#include "banks/limit_questions_test.h"

namespace vellicor {
namespace {

// Brings the accepted spellings together: line breaks as \n and \r\n, members in another order,
// "correct" as a number, a letter and 1.0, and characters beyond ASCII both as an escape and as
// plain UTF-8. The last two questions have no comment.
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
    // The letter b and the number 2 both give `a>2`, and 1.0 gives `a>1`. The characters beyond
    // ASCII come out as the single bytes 0x82 and 0xAB of code page 437, and a missing comment
    // still leaves its `c>` line.
    EXPECT_EQ(
        bank.file,
        RecordBytes({"q>Which city is the capital", "of Australia?", "1>Sydney", "2>Canberra",
                     "3>Melbourne", "a>2", "c>Sydney and Melbourne are larger,",
                     "but neither is the capital.", "q>How many legs has a spider?", "1>six",
                     "2>eight", "a>2", "c>", "q>Caf\x82 or \xAB?", "1>yes", "2>no", "a>1", "c>"}));
  }
}

// A line break of any system parts a text's lines, as in CSV; a whole number written as
// such a number is taken.
TEST(JsonBankTest, LineBreaksOfEverySystemAndWholeNumbersAreTaken) {
  BankCollector bank;
  JsonBankReader reader(bank);
  // The \r\n must part the lines once: taken as two breaks it would put an empty line between
  // "two" and "three". The names in capitals and mixed case check that case does not matter.
  FeedAll(reader,
          "[{\"QUESTION\": \"one\\rtwo\\r\\nthree\\nfour\", \"Answers\": [\"a\", \"b\"],"
          " \"correct\": 2.0, \"comment\": \"x\\r\\ny\"}]");
  EXPECT_EQ(bank.problems, std::vector<std::string>{});
  EXPECT_EQ(bank.file,
            RecordBytes({"q>one", "two", "three", "four", "1>a", "2>b", "a>2", "c>x", "y"}));
}

TEST(JsonBankTest, AFaultyQuestionIsRefusedAtTheLineItsObjectBegins) {
  struct Case {
    std::string object;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"hint\": \"x\"}",
       {"3: question 2: unknown member \"hint\""}},
      {"{\"question\": [\"q\"], \"answers\": [\"a\", \"b\"], \"correct\": 1}",
       {"3: question 2: \"question\" is a string"}},
      {"{\"question\": \"q\", \"answers\": \"a, b\", \"correct\": 1}",
       {"3: question 2: \"answers\" is an array of strings"}},
      // At the line of the value, once.
      {"{\"question\": \"q\",\n \"answers\": [\"a\", 2], \"correct\": 1}",
       {"4: question 2: \"answers\" is an array of strings"}},
      {"{\"question\": \"q\", \"answers\": [1, 2], \"correct\": 1}",
       {"3: question 2: \"answers\" is an array of strings"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\\nc\"], \"correct\": 1}",
       {"3: question 2, answer 2: an answer has one line"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": true}",
       {"3: question 2: \"correct\" is a whole number 1 to 9 or a letter A to I"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\", \"c\"], \"correct\": 2.5}",
       {"3: question 2: \"correct\" is a whole number 1 to 9 or a letter A to I"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1.0000001}",
       {"3: question 2: \"correct\" is a whole number 1 to 9 or a letter A to I"}},
      {"{\"Question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"QUESTION\": \"r\"}",
       {"3: question 2: the member \"QUESTION\" given twice"}},
      {"{\"question\": \"q\",\n\n\"answers\": [\"a\",\n \"" + std::string(78, 'b') +
           "\"], \"correct\": 1}",
       {"6: question 2, answer 2: answer longer than 77 characters"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 3}",
       {"3: question 2, \"correct\": correct answer \"3\" names no answer and is the text of none: "
        "give a "
        "number 1-2, a "
        "letter A-B or the "
        "text of one answer"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"comment\": 5}",
       {"3: question 2: \"comment\" is a string"}},
      {"\"just text\"", {"3: question 2: each question is an object"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"correct\": 2}",
       {"3: question 2: the member \"correct\" given twice"}},
      // The typing's problems name the member too: the line names nothing in a bank of one.
      {"{\"question\": \"q \u20ac\", \"answers\": [\"a\", \"b\"], \"correct\": 1}",
       {"3: question 2, \"question\": `\xE2\x82\xAC` (U+20AC) at line 3, column 17 has no form in "
        "the PC character set"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\", \"\", \"d\"], \"correct\": 1}",
       {"3: question 2, answer 4: answer after an empty one, which ends the answers"}},
      {"{\"question\": \"q\", \"answers\": [\"a\"], \"correct\": 1}",
       {"3: question 2, \"answers\": fewer than 2 answers"}},
      {"{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1, \"comment\": "
       "\"x\\n\\ny\"}",
       {"3: question 2, \"comment\": comment line after an empty one, which ends the comment"}},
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
    // The good questions before and after must both arrive, and the one between must not be
    // counted, so a refusal may neither end the reading nor spoil the next question.
    EXPECT_EQ(bank.questions, 2);
  }
}

TEST(JsonBankTest, WhatIsNoBankIsOneProblem) {
  struct Case {
    std::string bank;
    std::string problem;
  };
  // Columns count characters, not bytes: in the case with `tru}` the brace is at column 32, though
  // the two-byte letter before it makes it the 33rd byte of its line. A fault at the end is placed
  // at the last character, as column 16 for the 16 characters of the unfinished string. A string
  // that is too long is placed at its opening quote, column 15, not where the limit was passed.
  // The texts holding a NUL are given with a length, since a plain literal would end there.
  const Case cases[] = {
      {"{\"question\": \"q\"}", "1: a JSON bank is an array of questions"},
      {"\n\"text\"", "2: a JSON bank is an array of questions"},
      // The character itself, at its line and column.
      {"[{\"question\": \"q\",\n\"answers\": [\"a\" \"b\"]}]",
       "2: column 17: question 1, answer 2: not JSON: `\"` where , or ] should be"},
      {"", "1: column 1: not JSON: no JSON value"},
      {"[\n  {\"question\": \"caf\xC3\xA9\", \"x\": tru}]",
       "2: column 32: question 1, \"x\": not JSON: `}` where `true` goes on"},
      // Nothing may follow the bank, not even a NUL.
      {"[]\n[]", "2: column 1: not JSON: `[` after the end of the JSON text"},
      {std::string("[]\0", 3), "1: column 3: not JSON: byte 0x00 after the end of the JSON text"},
      {std::string("[{\"question\": \"a\0b\"}]", 20),
       "1: column 17: question 1, \"question\": not JSON: byte 0x00 inside a string; a line break "
       "in a text is written \\n"},
      {"[{\"question\": \"\\q\"}]",
       "1: column 17: question 1, \"question\": not JSON: \\`q` is no escape of JSON"},
      {"[{\"question\": \"\\ud800x\"}]",
       "1: column 22: question 1, \"question\": not JSON: a \\u of the first half of a character "
       "alone"},
      {"[{\"correct\": 01}]", "1: column 14: question 1, \"correct\": not JSON: `01` is no number"},
      {"[{\"question\": \"q", "1: column 16: question 1: not JSON: the text ends inside a string"},
      {"[{\"question\": \"q\"",
       "1: column 17: question 1: not JSON: the text ends before its arrays and objects are "
       "closed"},
      {"[{\"question\": \"" + std::string(1 << 17, 'x') + "\"}]",
       "1: column 15: question 1, \"question\": not JSON: a string longer than any question holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    BankCollector bank;
    JsonBankReader reader(bank);
    FeedAll(reader, c.bank);
    // Compared as a whole list, so a second problem following the first fault fails the case too.
    EXPECT_EQ(bank.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(bank.questions, 0);
  }
}

// Sends the questions through the JSON writer and back through the reader, so both sides must
// agree on escapes, line breaks and the numbering of answers.
TEST(JsonBankTest, ReadBackEveryWrittenQuestionIsTheSame) {
  const std::vector<EntryBuffers> questions = LimitQuestions();
  std::string json(kJsonBankStart);
  for (std::size_t q = 0; q < questions.size(); ++q) AppendJsonQuestion(questions[q], q == 0, json);
  json += kJsonBankEnd;
  BankCollector bank;
  JsonBankReader reader(bank);
  FeedAll(reader, json);
  EXPECT_EQ(bank.problems, std::vector<std::string>{});
  // Must stop the test when the counts differ, because the loop below indexes both lists by the
  // same q.
  ASSERT_EQ(bank.entries.size(), questions.size());
  for (std::size_t q = 0; q < questions.size(); ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(RecordLines(bank.entries[q]), RecordLines(questions[q]));
  }
}

// What the handler throws reaches the caller's Feed.
TEST(JsonBankTest, WhatTheHandlerThrowsEndsTheFeedThatGaveTheQuestion) {
  struct Throwing : BankCollector {
    // Throws on the first complete question, so the exception starts deep inside the reading and
    // has to find its way out through Feed.
    void Question(const EntryBuffers&) override { throw std::runtime_error("disk full"); }
  } bank;
  JsonBankReader reader(bank);
  // The object is still open at the end of this piece, so no question is complete and this call
  // must not throw. The closing brace comes in the next one.
  reader.Feed("[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], ");
  try {
    reader.Feed("\"correct\": 1}, ");
    // Reached only if the Feed above returned normally, which would mean that the exception was
    // lost.
    ADD_FAILURE() << "the Feed that completed the question did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk full");
  }
  // The reader must still take calls after the throw: an exception from either of these would fail
  // the test. What they report is not checked.
  reader.Feed("{}]");
  reader.Finish();
}

TEST(JsonBankTest, AReaderLeftUnfinishedEndsItsParser) {
  BankCollector bank;
  {
    // The text stops inside the second object and Finish is never called. The inner block destroys
    // the reader in that condition, and the test goes on only if its destructor returns.
    JsonBankReader reader(bank);
    reader.Feed("[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1}, {");
  }
  // The first object was closed before the reader went, so its question counts; the one just begun
  // does not.
  EXPECT_EQ(bank.questions, 1);
}

}  // namespace
}  // namespace vellicor

/*
 * Reads the same bytes with AnyJsonBankReader and with the reader of the one form, and compares
 * what each collects, so the expected bank text need not be written out here. A bank that mixes
 * both forms then shows that the choice made at the first question binds the later ones.
 */
#include "banks/any_json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/json_reader.h"
#include "banks/opentdb_reader.h"

namespace vellicor {
namespace {

const char kScripts[] =
    R"([{"question": "Two?", "answers": ["one", "two"], "correct": 2},
{"question": "One?", "answers": ["one", "two"], "correct": "A", "comment": "c"}])";
const char kDatabaseResults[] =
    R"([{"type":"boolean","question":"Is it?","correct_answer":"False","incorrect_answers":["True"]},
{"type":"multiple","question":"Which?","correct_answer":"a","incorrect_answers":["b","c","d"]}])";
const char kDatabaseAnswer[] =
    R"({"response_code":0,"results":[{"type":"boolean","question":"Is it?","correct_answer":"True","incorrect_answers":["False"]}]})";

// Works for a reader that can be built from the collector alone, which leaves its other settings
// at their defaults.
template <typename Reader>
BankCollector Read(std::string_view bank) {
  BankCollector collected;
  Reader reader(collected);
  FeedAll(reader, bank);
  return collected;
}

// Each form read as either gives what its own reader gives.
TEST(AnyJsonBankTest, EachFormIsReadAsItsOwnReaderReadsIt) {
  // The two banks reach the choice by different ways: the bare array by the members of its first
  // question, the answer object by its outer object, before a question is seen.
  for (const char* bank : {kDatabaseResults, kDatabaseAnswer}) {
    SCOPED_TRACE(bank);
    const BankCollector own = Read<OpenTdbBankReader>(bank);
    const BankCollector any = Read<AnyJsonBankReader>(bank);
    EXPECT_EQ(own.problems, std::vector<std::string>{});
    // Without this, two readers that both collected nothing would count as agreeing.
    EXPECT_GT(own.questions, 0);
    EXPECT_EQ(any.file, own.file);
    EXPECT_EQ(any.problems, own.problems);
  }
  const BankCollector own = Read<JsonBankReader>(kScripts);
  const BankCollector any = Read<AnyJsonBankReader>(kScripts);
  EXPECT_EQ(own.problems, std::vector<std::string>{});
  EXPECT_EQ(own.questions, 2);
  EXPECT_EQ(any.file, own.file);
}

// The first question decides: a later one of the other form is refused as that form refuses it.
TEST(AnyJsonBankTest, TheFirstQuestionDecidesTheForm) {
  const BankCollector any = Read<AnyJsonBankReader>(
      R"([{"question": "Two?", "answers": ["one", "two"], "correct": 2},
{"type":"boolean","question":"Is it?","correct_answer":"True","incorrect_answers":["False"]}])");
  // The first question stays collected although the second is refused.
  EXPECT_EQ(any.questions, 1);
  // Once a bank, the form that the member names belong to.
  EXPECT_EQ(any.problems,
            (std::vector<std::string>{
                "2: question 2: unknown member \"type\": this looks like the Open Trivia "
                "Database's form: give --from opentdb",
                "2: question 2: unknown member \"correct_answer\"",
                "2: question 2: unknown member \"incorrect_answers\""}));
}

}  // namespace
}  // namespace vellicor

/*
 * Checks the fixed shuffle of answers by its results: known hash values and one known order, no
 * influence from the order given, True before False, an even spread of places, and a correct
 * answer that still names its text after typing. StableAnswerOrder returns indexes into the
 * answers as given, and the same answers given in another order get other indexes. Tests that
 * compare two such orders therefore turn them into texts with InOrder first.
 */
#include "banks/answer_order.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/question.h"

namespace vellicor {
namespace {

// The views point into the strings of `texts`, so that vector must outlive them; the tests pass
// named vectors, not temporaries.
std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

std::vector<std::string> InOrder(const std::vector<std::string>& answers,
                                 const std::vector<int>& order) {
  std::vector<std::string> placed;
  placed.reserve(order.size());
  // Each number is an index into the answers as given: {3, 0, 2, 1} over Sydney, Canberra,
  // Melbourne, Perth gives Perth, Sydney, Melbourne, Canberra.
  for (const int a : order) placed.push_back(answers[a]);
  return placed;
}

// The published values of FNV-1a 64 and one order, the same wherever the tests run.
TEST(AnswerOrderTest, TheHashAndTheOrderAreTheSameOnEverySystem) {
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325u);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cu);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8u);
  const std::vector<std::string> answers = {"Sydney", "Canberra", "Melbourne", "Perth"};
  const std::vector<int> order = StableAnswerOrder({"The capital of Australia?"}, Views(answers));
  EXPECT_EQ(InOrder(answers, order),
            InOrder(answers, StableAnswerOrder({"The capital of Australia?"}, Views(answers))));
  // The comparison above runs the same code on both sides and would pass after a change to the
  // hash or the shuffle; this fixed order is what pins them.
  EXPECT_EQ(order, (std::vector<int>{3, 0, 2, 1}));
}

TEST(AnswerOrderTest, TheOrderDependsOnTheTextsAloneNotOnTheOrderGiven) {
  const std::vector<std::string> given = {"red", "green", "blue", "yellow", "black"};
  const std::vector<std::string> placed =
      InOrder(given, StableAnswerOrder({"Colour?"}, Views(given)));
  std::vector<std::string> turned(given.rbegin(), given.rend());
  EXPECT_EQ(InOrder(turned, StableAnswerOrder({"Colour?"}, Views(turned))), placed);
  // Shuffling what was shuffled changes nothing, so that a re-import gives the same file.
  EXPECT_EQ(InOrder(placed, StableAnswerOrder({"Colour?"}, Views(placed))), placed);
  // Another question gives another order for some of them.
  int differing = 0;
  for (int q = 0; q < 20; ++q) {
    differing +=
        InOrder(given, StableAnswerOrder({"Colour " + std::to_string(q)}, Views(given))) != placed;
  }
  // Five answers have 120 orders, so another question may by chance give the same one; more than
  // half differing is asked for, not all twenty.
  EXPECT_GT(differing, 10);
}

TEST(AnswerOrderTest, TrueAndFalseKeepTrueFirst) {
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{"True", "False"}, std::vector<std::string>{"False", "True"}}) {
    EXPECT_EQ(InOrder(answers, StableAnswerOrder({"Is it?"}, Views(answers))),
              (std::vector<std::string>{"True", "False"}));
  }
}

// Over many questions of four answers the right one, given first, lands on every place.
TEST(AnswerOrderTest, TheRightAnswerIsSpreadOverThePlaces) {
  std::array<int, 4> at_place{};
  for (int q = 0; q < 1000; ++q) {
    const std::string n = std::to_string(q);
    const std::vector<std::string> answers = {"right " + n, "wrong a" + n, "wrong b" + n,
                                              "wrong c" + n};
    const std::vector<int> order = StableAnswerOrder({"Question " + n + "?"}, Views(answers));
    // The right answer is index 0 of those given, so exactly one place is counted for each
    // question.
    for (int place = 0; place < 4; ++place) at_place[place] += order[place] == 0;
  }
  for (int place = 0; place < 4; ++place) {
    SCOPED_TRACE(place);
    // An even spread is 250 for each place. The counts add up to 1000, so three places of at most
    // 300 also leave the fourth at least 100.
    EXPECT_LE(at_place[place], 300);
  }
}

// Typed in the order chosen, the correct answer still names the right answer's text.
TEST(AnswerOrderTest, TheCorrectAnswerFollowsTheRightAnswer) {
  BankCollector bank;
  QuestionTyping typing(bank);
  for (const std::string correct : {"1", "2", "C", "d"}) {
    SCOPED_TRACE(correct);
    BankQuestion question;
    question.Clear(1);
    question.question_lines = {{"Which is " + correct + "?", 1}};
    question.answers = {{"one", 2}, {"two", 3}, {"three", 4}, {"four", 5}};
    question.correct = {correct, 6};
    ASSERT_TRUE(TypeQuestion(question, true, typing, bank))
        << testing::PrintToString(bank.problems);
    const EntryBuffers& typed = bank.entries.back();
    const int named = NamedAnswerOf(typed.CorrectAnswerLine);
    // The empty text at 0 lets answers count from 1, as the digits do.
    const std::array<std::string, 5> right = {"", "one", "two", "three", "four"};
    // A digit or a letter of either case becomes a number from 1: "2" gives 2, "C" gives 3, "d"
    // gives 4. Lower case is tested first because its codes lie above the capitals.
    const int given = correct[0] >= 'a'   ? correct[0] - 'a' + 1
                      : correct[0] >= 'A' ? correct[0] - 'A' + 1
                                          : correct[0] - '0';
    EXPECT_EQ(TextOf(typed.AnswerLines[named]), right[given]);
  }
}

}  // namespace
}  // namespace vellicor

/*
 * Plays whole sessions that type questions into a new file and checks both the saved records and
 * the screens on the way. SaveOne covers the common path: create the file, type one question, save
 * it at the review and exit. The screen tests build their scripts themselves, because they need
 * NextWait between keystrokes to mark the waits whose rows they compare. Expected rows depend on
 * how many lines have been written since, as text moves up one row for each new line at the
 * bottom.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/entry_keys.h"
#include "testing/session.h"

namespace vellicor::testing {
namespace {

// What the default NewFile script leaves at the top of the file; every saved record is expected
// right after it.
const std::string kHeader = "t>T\r\nb>A\r\n";
const std::string kNumberPrompt = " enter the number of the correct answer";
const std::string kCannotStore = " that number can not be stored please enter another";

// Numbered("a", 3) gives "a1", "a2", "a3"; counting starts at 1 like the entry slots.
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

// Repeats the alphabet, so neighbouring letters differ and a cut one place off shows: Letters(78)
// ends in z, Letters(77) in y.
std::string Letters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// A new file, one question typed by `type`, saved; then the exit.
SessionResult SaveOne(const std::function<void(KeyScript&)>& type) {
  // type must leave the session at the review, that is, finish the comments too, or the y and e
  // queued after it would be taken as entry text.
  KeyScript keys;
  NewFile(keys);
  type(keys);
  Review(keys, "y").Keys("e");
  return RunKeys(keys);
}

TEST(QuestionEntryTest, RecordsAsSaved) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(KeyScript&)> type;
    Lines record;
  };
  // Turns a plain question into a typing function. q is captured by copy because the function runs
  // later, when the temporary it came from is gone.
  auto typed = [](const TypedQuestion& q) { return [q](KeyScript& keys) { Enter(keys, q); }; };
  // Eight filled lines and an empty one: the blank falls in the ninth slot, where it counts as a
  // line instead of ending the list. The answers and the 15 + 1 comments below are built the same
  // way.
  Lines nine_lines = Numbered("line ", 8);
  nine_lines.push_back("");
  Lines nine_answers = Numbered("answer ", 8);
  nine_answers.push_back("");
  Lines sixteen_comments = Numbered("comment ", 15);
  sixteen_comments.push_back("");
  // Longer than both limits, 78 for question and comment lines and 77 for answers.
  const std::string long_text = Letters(100);

  // The correct answer is saved as one character, 48 above the rounded number: 2 gives "2", and 10
  // gives code 58, the colon. Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
  // Text that looks like a marker is kept as typed, so the answer "1>x" in second place is saved
  // as "2>1>x".
  const Case kCases[] = {
      {"ordinary",
       typed({{"Which city is the capital", "of Australia?"},
              {"Sydney", "Canberra", "Melbourne"},
              "2",
              {"Sydney and Melbourne are larger,", "but neither is the capital."}}),
       {"q>Which city is the capital", "of Australia?", "1>Sydney", "2>Canberra", "3>Melbourne",
        "a>2", "c>Sydney and Melbourne are larger,", "but neither is the capital."}},
      {"no question lines", typed({{}, {"yes", "no"}, "1", {}}), {"1>yes", "2>no", "a>1", "c>"}},
      {"ninth question line counts when empty",
       typed({nine_lines, {"x", "y"}, "1", {}}),
       {"q>line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "", "1>x",
        "2>y", "a>1", "c>"}},
      {"ninth answer counts when empty",
       typed({{"Q"}, nine_answers, "9", {}}),
       {"q>Q", "1>answer 1", "2>answer 2", "3>answer 3", "4>answer 4", "5>answer 5", "6>answer 6",
        "7>answer 7", "8>answer 8", "9>", "a>9", "c>"}},
      {"sixteenth comment line counts when empty",
       typed({{"Q"}, {"x", "y"}, "2", sixteen_comments}),
       {"q>Q",        "1>x",        "2>y",        "a>2",        "c>comment 1",
        "comment 2",  "comment 3",  "comment 4",  "comment 5",  "comment 6",
        "comment 7",  "comment 8",  "comment 9",  "comment 10", "comment 11",
        "comment 12", "comment 13", "comment 14", "comment 15", ""}},
      {"100-character lines are cut",
       typed({{long_text, long_text}, {long_text, "b"}, "1", {long_text, long_text}}),
       {"q>" + Letters(78), Letters(78), "1>" + Letters(77), "2>b", "a>1", "c>" + Letters(78),
        Letters(78)}},
      {"texts kept as typed",
       typed({{"  two  blanks  ", "q>not a prefix"}, {"caf\x82", "1>x"}, "1", {"c>", "a>"}}),
       {"q>  two  blanks  ", "q>not a prefix", "1>caf\x82", "2>1>x", "a>1", "c>c>", "a>"}},
      {"2.5 gives the digit 2",
       typed({{"Q"}, {"x", "y"}, "2.5", {}}),
       {"q>Q", "1>x", "2>y", "a>2", "c>"}},
      {"3.5 gives the digit 4",
       typed({{"Q"}, {"x", "y"}, "3.5", {}}),
       {"q>Q", "1>x", "2>y", "a>4", "c>"}},
      {"a word gives 0",
       typed({{"Q"}, {"x", "y"}, "three", {}}),
       {"q>Q", "1>x", "2>y", "a>0", "c>"}},
      {"numbers not compared with the answers",
       typed({{"Q"}, {"x", "y"}, "10", {}}),
       {"q>Q", "1>x", "2>y", "a>:", "c>"}},
      {"capital Y confirms",
       [](KeyScript& keys) {
         keys.Line("Q").Line("").Line("x").Line("y").Line("").Line("2").Keys("Y").Line("");
       },
       {"q>Q", "1>x", "2>y", "a>2", "c>"}},
      {"n asks for the number again, other keys show it again",
       [](KeyScript& keys) {
         keys.Line("Q").Line("").Line("x").Line("y").Line("");
         // x and F1 only repeat the confirmation, so no number may be typed after them; n is what
         // brings the number prompt back.
         keys.Line("1").Keys("x").Keys("{F1}").Keys("n").Line("2").Keys("y").Line("");
       },
       {"q>Q", "1>x", "2>y", "a>2", "c>"}},
      {"Esc declined at the confirmation asks for the number again",
       [](KeyScript& keys) {
         keys.Line("Q").Line("").Line("x").Line("y").Line("");
         // The n that declines the exit is also the last key the confirmation sees, so it rejects
         // the number 1 as well.
         keys.Line("1").Keys("{Esc}").Keys("n").Line("2").Keys("y").Line("");
       },
       {"q>Q", "1>x", "2>y", "a>2", "c>"}},
      {"two-answer rule drops the answers typed so far",
       [](KeyScript& keys) {
         // Both short attempts, with no answer and with one, must leave no trace: "only" is
         // missing from the record, and "a" takes label 1.
         keys.Line("Q").Line("");
         keys.Line("").Keys("x");                             // no answer at all
         keys.Line("only").Line("").Keys("{Esc}").Keys("n");  // one answer; Esc declined goes on
         keys.Line("a").Line("b").Line("");
         keys.Line("1").Keys("y").Line("");
       },
       {"q>Q", "1>a", "2>b", "a>1", "c>"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const SessionResult result = SaveOne(c.type);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    // The header is part of the comparison, so saving must add to the file without disturbing its
    // first two lines.
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader + FileText(c.record));
  }
}

// Each number must be refused before the confirmation, and a good one typed afterwards must be
// saved as if nothing had happened.
TEST(QuestionEntryTest, NumbersThatCannotBeStoredAreAskedForAgain) {
  // 1e39 and -1e39 do not fit in a float; the others do but give no usable character. Adding 48,
  // 208 comes to 256, one more than a byte can hold, and 207.5 rounds to 208. At the low end, -38
  // gives 10, the line feed that would break the line, and -48 gives 0.
  const char* const kRefused[] = {"1e39", "-1e39", "-17", "-38", "-48", "208", "207.5", "300"};
  for (const char* number : kRefused) {
    SCOPED_TRACE(number);
    KeyScript keys;
    NewFile(keys);
    keys.Line("Q").Line("").Line("x").Line("y").Line("").Line(number);
    // Were the number accepted, this wait would be the confirmation and its question would stand
    // on row 24 instead.
    const std::size_t again = NextWait(keys);
    keys.Line("2").Keys("y").Line("");
    Review(keys, "y").Keys("e");
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    // Back at the number prompt, with the refusal above it; no confirmation was asked.
    EXPECT_EQ(WaitRow(result, again, 23), kCannotStore);
    EXPECT_EQ(WaitRow(result, again, 24), kNumberPrompt);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader + FileText({"q>Q", "1>x", "2>y", "a>2", "c>"}));
  }
}

// Follows one question through the stages and marks a wait at each, up to the first comment line.
TEST(QuestionEntryTest, PromptsClimbFromTheBottomAndInputIsOnRow24) {
  KeyScript keys;
  NewFile(keys);
  const std::size_t first_line = NextWait(keys);
  keys.Line("Which city").Line("");
  const std::size_t first_answer = NextWait(keys);
  keys.Line("Sydney");
  const std::size_t second_answer = NextWait(keys);
  keys.Line("Canberra").Line("");
  const std::size_t number = NextWait(keys);
  keys.Line("2");
  const std::size_t confirm = NextWait(keys);
  keys.Keys("y");
  const std::size_t comment = NextWait(keys);
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();

  struct Expect {
    std::size_t wait;
    int row;
    std::string text;
  };
  // The prompt has 39 characters, so one blank fills column 40 and the typed 2 stands in column
  // 41.
  const std::string number_row = kNumberPrompt + std::string(40 - kNumberPrompt.size(), ' ') + "2";
  // Old lines are listed to pin down the scrolling. The confirmation question is on row 24 and
  // four lines are written before the comment input, a blank, two prompts and a blank, so it is
  // then on row 20. The 3 on row 23 at the number prompt is the label of the third answer, left
  // empty to end the list.
  const Expect kExpected[] = {
      {first_line, 21, " Enter a question no more than 78 characters per line please"},
      {first_line, 22, " and no more than 9 lines"},
      {first_line, 23, " press enter on a blank line to end question"},
      {first_line, 24, ""},
      {first_line, 25, ""},
      {first_answer, 19, "Which city"},
      {first_answer, 21, " enter up to 9 possible single line answers"},
      {first_answer, 22, " no more than 77 characters per line please"},
      {first_answer, 23, " press enter on a blank line to end entering answers"},
      {first_answer, 24, "1"},
      {second_answer, 23, "1 Sydney"},
      {second_answer, 24, "2"},
      {number, 22, "2 Canberra"},
      {number, 23, "3"},
      {number, 24, kNumberPrompt},
      {confirm, 21, number_row},
      {confirm, 22, ""},
      {confirm, 23, " the correct answer number is 2"},
      {confirm, 24, " is this correct Y or N"},
      {comment, 20, " is this correct Y or N"},
      {comment, 21, ""},
      {comment, 22, " enter up to 16 comment lines no more than 78 characters per line please"},
      {comment, 23, " press enter on a blank line to finish entering comment lines"},
      {comment, 24, ""},
  };
  for (const Expect& e : kExpected) {
    SCOPED_TRACE(::testing::Message() << "wait " << e.wait << " row " << e.row);
    EXPECT_EQ(WaitRow(result, e.wait, e.row), e.text);
  }
  // The typed text alone would not show where input starts, so the cursor is checked as well.
  EXPECT_EQ(result.wait_screens.at(number).CursorRow(), 24);
  EXPECT_EQ(result.wait_screens.at(number).CursorColumn(), 41);
}

TEST(QuestionEntryTest, StageLimitsEndTheirStagesByThemselves) {
  KeyScript keys;
  NewFile(keys);
  // No blank line is typed after the ninth line, the ninth answer or the sixteenth comment. If a
  // stage asked for one more, the following keys would go to the wrong prompt.
  for (const auto& line : Numbered("line ", 9)) keys.Line(line);
  const std::size_t first_answer = NextWait(keys);
  for (const auto& answer : Numbered("a", 9)) keys.Line(answer);
  const std::size_t number = NextWait(keys);
  keys.Line("3").Keys("y");
  for (const auto& comment : Numbered("c", 16)) keys.Line(comment);
  const std::size_t review = NextWait(keys);
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();
  // A line holding one blank follows the ninth question line and the ninth answer.
  EXPECT_EQ(WaitRow(result, first_answer, 19), "line 9");
  EXPECT_EQ(WaitRow(result, first_answer, 20), "");
  EXPECT_EQ(WaitRow(result, first_answer, 21), " enter up to 9 possible single line answers");
  // The last answer is followed by the blank line and the prompt, with no label for a tenth.
  EXPECT_EQ(WaitRow(result, number, 22), "9 a9");
  EXPECT_EQ(WaitRow(result, number, 23), "");
  EXPECT_EQ(WaitRow(result, number, 24), kNumberPrompt);
  // No seventeenth comment line is asked for: the review follows.
  EXPECT_EQ(WaitRow(result, review, 24), " press any key to continue when you have finished");
}

TEST(QuestionEntryTest, TwoAnswerRuleStartsTheAnswersAgain) {
  KeyScript keys;
  NewFile(keys);
  keys.Line("Q").Line("").Line("only").Line("");
  // The key wait of the rule message, reached because the blank line came after a single answer.
  const std::size_t rule = NextWait(keys);
  keys.Keys("x");
  const std::size_t again = NextWait(keys);
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();
  // The lone answer and the empty label 2 are still on screen here, although the answer is about
  // to be dropped.
  EXPECT_EQ(WaitRow(result, rule, 21), "1 only");
  EXPECT_EQ(WaitRow(result, rule, 22), "2");
  EXPECT_EQ(WaitRow(result, rule, 23), " you will want to have at least two answers");
  EXPECT_EQ(WaitRow(result, rule, 24), " press any key to start entering the answers again");
  // Five lines have been written since, a blank, three prompts and the new label, so this text
  // moved from row 24 to row 19.
  EXPECT_EQ(WaitRow(result, again, 19), " press any key to start entering the answers again");
  EXPECT_EQ(WaitRow(result, again, 20), "");
  EXPECT_EQ(WaitRow(result, again, 21), " enter up to 9 possible single line answers");
  // The label is 1 again, so the count was reset and did not go on from the answer already typed.
  EXPECT_EQ(WaitRow(result, again, 24), "1");
}

// The number is shown before it is rounded for the file, so 2.5 appears in full although it would
// be saved as 2.
TEST(QuestionEntryTest, ConfirmationShowsTheNumberAsTyped) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  // A number that is not negative is written with a blank where a minus sign would go. The message
  // therefore ends without a blank of its own, and -16 follows "is" directly.
  const Case kCases[] = {{"2.5", " the correct answer number is 2.5"},
                         {"three", " the correct answer number is 0"},
                         {"-16", " the correct answer number is-16"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    KeyScript keys;
    NewFile(keys);
    keys.Line("Q").Line("").Line("x").Line("y").Line("").Line(c.typed);
    const std::size_t confirm = NextWait(keys);
    // Neither y nor n, so the confirmation is written again below the first one: a blank, the
    // number and the question. These three lines move the first number from row 23 to row 20.
    keys.Keys("x");
    const std::size_t again = NextWait(keys);
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(WaitRow(result, confirm, 23), c.shown);
    // Another key shows the same number again without reading one.
    EXPECT_EQ(WaitRow(result, again, 20), c.shown);
    EXPECT_EQ(WaitRow(result, again, 21), " is this correct Y or N");
    EXPECT_EQ(WaitRow(result, again, 22), "");
    EXPECT_EQ(WaitRow(result, again, 23), c.shown);
    EXPECT_EQ(WaitRow(result, again, 24), " is this correct Y or N");
  }
}

}  // namespace
}  // namespace vellicor::testing

/*
 * Runs whole banks through GiftBankReader into a BankCollector and compares what was collected:
 * the question file, the problems with their lines and the count of left-out feedback. One bank
 * goes through the rules of the form, another checks HTML against the same questions in plain
 * text, and the rest cover shuffling and the refusals.
 */
#include "banks/gift_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank_collector_test.h"

namespace vellicor {
namespace {

// Every rule of the form at least once: comments and categories skipped, titles and format
// markers dropped, the escapes, both ways of marking the right answer, true/false, the
// missing-word form, and the feedback that becomes the comment; an escape as a line's last
// two characters.
const char kEveryRule[] =
    "// Geography, written by hand.\n"
    "$CATEGORY: $course$/Geography\n"
    "\n"
    "::Capital\\: Australia::[plain]Which city is the capital\\nof Australia? {\n"
    "  =Canberra#It was built to be the capital.\n"
    "  ~Sydney#The largest city.\n"
    "  // a comment among the answers\n"
    "  ~Melbourne\n"
    "  ####Sydney and Melbourne\\nboth wanted it.\n"
    "}\n"
    "\n"
    "\n"
    "Grant is {~buried ~%100%entombed ~%0%living} in Grant's tomb.\r\n"
    "\r\n"
    "[moodle]The sun rises in the east.{T}\n"
    "\n"
    "::Sum::[markdown]2 + 2 \\= 5 {FALSE#No, it is 5.#Right: 2 + 2 is 4.}\n"
    "\n"
    "Which sign stands for \"about\"\\: {~\\= =\\~ ~\\#}\n"
    "\n"
    "Escapes: \\\\ \\{ \\} and a question\n"
    "   that goes on over two lines {=one ~two}\n"
    "\n"
    "Which sign ends this line\\: \\=\n"
    "{\n"
    "  =\\=\n"
    "  ~\\}\n"
    "}\n"
    "\n"
    "Is a bat a bird?{TRUE}\n"
    "\n"
    "Caf\xC3\xA9 or tea? {=tea ~caf\xC3\xA9}";

// The expected file is written out in full. Each question there has its answers numbered from 1,
// the right number after "a>" and the comment from "c>" on, which is left empty when the bank
// gives none.
TEST(GiftBankTest, EveryRuleGivesTheQuestionFileExpected) {
  // The outcome must be the same for each step, because the reader keeps an unfinished line from
  // one call to the next.
  for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(step);
    // Collector and reader are made anew for each step; left-out feedback adds up over a reader's
    // life and would otherwise exceed the 2 expected below.
    BankCollector bank;
    GiftBankReader reader(bank);
    FeedAll(reader, kEveryRule, step);
    EXPECT_EQ(bank.problems, std::vector<std::string>{});
    // In the first question the general feedback comes before Canberra's own, although the bank
    // gives it last, and the bank's \n breaks both the question and the comment into two lines.
    // The sum question is marked FALSE, so its answer is 2 and the second feedback becomes the
    // comment.
    EXPECT_EQ(bank.file,
              RecordBytes({"q>Which city is the capital",
                           "of Australia?",
                           "1>Canberra",
                           "2>Sydney",
                           "3>Melbourne",
                           "a>1",
                           "c>Sydney and Melbourne",
                           "both wanted it.",
                           "It was built to be the capital.",
                           "q>Grant is _____ in Grant's tomb.",
                           "1>buried",
                           "2>entombed",
                           "3>living",
                           "a>2",
                           "c>",
                           "q>The sun rises in the east.",
                           "1>True",
                           "2>False",
                           "a>1",
                           "c>",
                           "q>2 + 2 = 5",
                           "1>True",
                           "2>False",
                           "a>2",
                           "c>Right: 2 + 2 is 4.",
                           "q>Which sign stands for \"about\":",
                           "1>=",
                           "2>~",
                           "3>#",
                           "a>2",
                           "c>",
                           "q>Escapes: \\ { } and a question that goes on over two lines",
                           "1>one",
                           "2>two",
                           "a>1",
                           "c>",
                           "q>Which sign ends this line: =",
                           "1>=",
                           "2>}",
                           "a>1",
                           "c>",
                           "q>Is a bat a bird?",
                           "1>True",
                           "2>False",
                           "a>1",
                           "c>",
                           "q>Caf\x82 or tea?",
                           "1>tea",
                           "2>caf\x82",
                           "a>1",
                           "c>"}));
    // Sydney's and the false answer's feedback.
    EXPECT_EQ(reader.left_out_feedback(), 2);
  }
}

// As the learning system's editor exports it: every text in HTML, GIFT's characters escaped
// within the markup too.
TEST(GiftBankTest, AQuestionInHtmlGivesTheFileOfTheSameQuestionInPlainText) {
  // The equals signs and colons within the tags are escaped, as they would otherwise be read as
  // GIFT markup. The line break after "capital" must come out as a single blank, and the <br>
  // before the closing tag must leave no empty line behind.
  const char kHtml[] =
      "// question: 12  name: Capital\n"
      "::Capital::[html]<p dir\\=\"ltr\" style\\=\"text-align\\: left;\">Which city is the "
      "<b>capital</b>\n of Australia?<br></p>{\n"
      "\t=<p>Canberra</p>#<p>It was <i>built</i> to be the capital.</p>\n"
      "\t~<p>Sydney</p>#<p>The largest city.</p>\n"
      "\t~Melbourne &amp; Perth\n"
      "\t####<p>Sydney and Melbourne</p><p>both wanted it.</p>\n"
      "}\n"
      "\n"
      "[html]<p>The sun rises in the east.</p>{TRUE#<p>No.</p>#<p>Yes&nbsp;indeed.</p>}\n";
  // What the HTML has to amount to: the step from one paragraph to the next is \n here, &amp; is a
  // plain ampersand and &nbsp; the two bytes of the no-break space. The title is missing because
  // the reader drops it anyway.
  const char kPlain[] =
      "Which city is the capital of Australia? {\n"
      "  =Canberra#It was built to be the capital.\n"
      "  ~Sydney#The largest city.\n"
      "  ~Melbourne & Perth\n"
      "  ####Sydney and Melbourne\\nboth wanted it.\n"
      "}\n"
      "\n"
      "The sun rises in the east.{TRUE#No.#Yes\xC2\xA0indeed.}\n";
  BankCollector html, plain;
  GiftBankReader html_reader(html), plain_reader(plain);
  FeedAll(html_reader, kHtml);
  FeedAll(plain_reader, kPlain);
  // Both problem lists are checked before the files, so that a refused question shows its reason
  // and not just a difference in bytes.
  EXPECT_EQ(html.problems, std::vector<std::string>{});
  EXPECT_EQ(plain.problems, std::vector<std::string>{});
  // Without this count, two banks that both came out empty would pass as equal.
  EXPECT_EQ(html.questions, 2);
  EXPECT_EQ(html.file, plain.file);
  // Only the equality is checked. Each bank has feedback on Sydney and on the wrong answer of the
  // true/false question.
  EXPECT_EQ(html_reader.left_out_feedback(), plain_reader.left_out_feedback());
}

// The test does not fix the shuffled order. It follows the number of the right answer to its text,
// which must still be "c", wherever that answer now stands.
TEST(GiftBankTest, ShuffledTheRightAnswerKeepsItsFeedback) {
  BankCollector bank;
  GiftBankReader reader(bank, true);
  FeedAll(reader, "Pick c {~a ~b =c#yes ~d}\n\nIs it? {F}\n");
  // An ASSERT, since the lines below index the entries; the problems are printed to show why one
  // is missing.
  ASSERT_EQ(bank.entries.size(), 2u) << testing::PrintToString(bank.problems);
  const EntryBuffers& pick = bank.entries[0];
  EXPECT_EQ(TextOf(pick.AnswerLines[NamedAnswerOf(pick.CorrectAnswerLine)]), "c");
  // The feedback belongs to the right answer, so it must be the comment whatever the new order is.
  EXPECT_EQ(pick.CommentLines[1], "c>yes");
  // With shuffling on, True still comes before False.
  EXPECT_EQ(RecordLines(bank.entries[1]),
            (std::vector<std::string>{"q>Is it?", "1>True", "2>False", "a>2", "c>"}));
}

// Each faulty question follows a sound one, so that its line is its own.
TEST(GiftBankTest, AFaultyQuestionIsRefusedAtItsLine) {
  // A question to be refused, with the problems expected for it, each written as its bank line, a
  // colon and the message.
  struct Case {
    std::string question;
    std::vector<std::string> problems;
  };
  // The common end of the messages for kinds of question that are not taken.
  const std::string kOnly = ": the game takes multiple-choice and true/false questions only";
  const Case cases[] = {
      {"[html]<p>Who is this? <img src\\=\"@@PLUGINFILE@@/a.png\"></p> {T}",
       {"3: HTML <img> cannot be taken: a question file holds text only"}},
      {"[html]Which? {=<p>a</p><p>b</p> ~c}", {"3: an answer has one line"}},
      {"[html]Sum? {=&\\#0; ~c}", {"3: \"&#0;\" names no character"}},
      {"Half? {~%50%a ~%50%b}",
       {"3: a game answer is right or wrong: mark one answer with = and the others with ~"}},
      {"Less? {\n~%-100%a\n=b}",
       {"4: a game answer is right or wrong: mark one answer with = and the others with ~"}},
      {"Two? {=a\n~b\n=c}",
       {"5: a game answer is right or wrong: mark one answer with = and the others with ~"}},
      {"None? {~a ~b}", {"3: no answer is marked right with = or %100%"}},
      {"Two plus two?\n{=four =4}", {"4: a short answer question" + kOnly}},
      {"Pairs? {=a -> 1 =b -> 2 =c -> 3}", {"3: a matching question" + kOnly}},
      {"How many? {#4:1}", {"3: a numerical question" + kOnly}},
      {"Tell us. {}", {"3: an essay question" + kOnly}},
      {"::Intro::Just a text.", {"3: a description (a text without answers)" + kOnly}},
      {"Open? {=a ~b", {"3: answers opened with { are not closed with }"}},
      {"Broken? {=a\\nb ~c}", {"3: an answer has one line"}},
      {"::Open title {=a ~b}", {"3: a title opened with :: is not closed"}},
      {"Twice {=a ~b} and\n{=c ~d}", {"4: a second set of answers in braces; a question has one"}},
      {"Long? {=" + std::string(78, 'x') + " ~b}", {"3: answer longer than 77 characters"}},
      {"One {=a}", {"3: a short answer question" + kOnly}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    // A new pair for each case, so that problems and counts do not carry over.
    BankCollector bank;
    GiftBankReader reader(bank);
    // The question after the faulty one shows that reading goes on with a clean state once a
    // question is refused.
    FeedAll(reader, "Sound? {=yes ~no}\n\n" + c.question + "\n\nAfter? {=yes ~no}\n");
    EXPECT_EQ(bank.problems, c.problems);
    // The two sound questions; the refused one must not be counted.
    EXPECT_EQ(bank.questions, 2);
  }
}

}  // namespace
}  // namespace vellicor

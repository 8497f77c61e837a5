// Whole sessions on a real terminal: a new file with one question typed in, saved, and then
// the exit or the conversion into the game file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/settings.h"
#include "testing/session.h"
#include "testing/worked_example.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using testing::ReadAll;

// An absolute path, because RunProgram hands it to posix_spawn, which does not search PATH. The
// tests that need it are skipped when it cannot be executed.
const std::string kUnzip = "/usr/bin/unzip";

// Longer than an answer may be, and longer than the row it is typed on.
const std::string kLongAnswer =
    "Melbourne, where the parliament sat from 1901 until 1927 while Canberra was being built";

// A new file, one question with every part, saved; up to the next-action menu.
const std::vector<Reply> kNewFileWithOneQuestion = {
    {kNamePrompt, {"quiz"}, ""},
    {kTitlePrompt, {"World capitals"}, ""},
    {kAuthorPrompt, {" Quiz club "}, ""},
    {kQuestionPrompt, {"Which city is the capital", "of Australia?", ""}, ""},
    {kAnswersPrompt, {"Sydney", "Canberra", kLongAnswer, ""}, ""},
    {kNumberPrompt, {"2"}, ""},
    {kNumberConfirmation, {}, "y"},
    {kCommentsPrompt, {"Sydney and Melbourne are larger,", "but neither is the capital.", ""}, ""},
    {kReviewPrompt, {}, "Space"},
    {kSavePrompt, {}, "y"},
};

// The exact bytes that kNewFileWithOneQuestion must leave. Only the first line of a question or
// comment carries a tag, the blank lines that ended the typing are absent, and the spaces around
// the author stay. The third answer has 87 characters and is cut to 77, so it ends in "was b".
// This constant has to stay below kLongAnswer, since objects at namespace scope are initialised
// from top to bottom.
const std::string kWritten =
    "t>World capitals\r\n"
    "b> Quiz club \r\n"
    "q>Which city is the capital\r\n"
    "of Australia?\r\n"
    "1>Sydney\r\n"
    "2>Canberra\r\n"
    "3>" +
    kLongAnswer.substr(0, 77) +
    "\r\n"
    "a>2\r\n"
    "c>Sydney and Melbourne are larger,\r\n"
    "but neither is the capital.\r\n";

// Pads an expected screen with empty rows to 25, the number that Screen() returns, so that the two
// vectors can be compared whole.
std::vector<std::string> Rows(std::vector<std::string> rows) {
  rows.resize(25);
  return rows;
}

// Play and CheckReview are tied to the question in kNewFileWithOneQuestion: the expected review
// has its text written in. A test that types another question has to play its replies directly, as
// the worked example does.
class SessionEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running.
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // Guards the premise of the long answer: it must be wider than the 80-column pane, or the cut
    // to 77 characters and the typing past the end of the row would go untested.
    ASSERT_GT(kLongAnswer.size(), 80u);
  }

  // Plays the replies; the review of the question and the question to save it are checked on
  // the way.
  void Play(ProgramRun& run, const std::vector<Reply>& replies, Echo echo = Echo::kNotAwaited) {
    // The assertions in this loop return from Play only, so after a failure the calling test goes
    // on with its next statement.
    for (const Reply& reply : replies) {
      ASSERT_TRUE(run.pane().WaitForText(reply.prompt)) << reply.prompt << "\n"
                                                        << run.pane().Dump();
      // The review has to be read before the reply is played, because the Space that answers it
      // moves the program on.
      if (reply.prompt == kReviewPrompt) CheckReview(run.pane().Screen());
      if (reply.prompt == kSavePrompt) {
        EXPECT_TRUE(run.pane().WaitForText(" question and answer file Y or N"))
            << run.pane().Dump();
      }
      ASSERT_TRUE(run.Play(reply, echo)) << reply.prompt << "\n" << run.pane().Dump();
    }
  }

  // Compares the top 15 rows whole, blank ones included, and ignores the rest. The cut answer
  // takes 2 + 77 = 79 columns and so fits on one row. The prompt must fill row 14 by itself, not
  // merely occur in it.
  static void CheckReview(const std::vector<std::string>& rows) {
    const std::vector<std::string> question(rows.begin(), rows.begin() + 15);
    EXPECT_EQ(question, (std::vector<std::string>{
                            " question review",
                            "",
                            " Which city is the capital",
                            " of Australia?",
                            "",
                            "1 Sydney",
                            "2 Canberra",
                            "3 " + kLongAnswer.substr(0, 77),
                            "",
                            " the correct answer is number 2",
                            "",
                            " please check the question and answers to see if you will later",
                            " want to add them to the question and answer file",
                            kReviewPrompt,
                            "",
                        }));
  }
};

TEST_F(SessionEndToEndTest, TheTypedQuestionIsWrittenByteForByte) {
  ProgramRun run;
  // Any text will do as the archiver here, since nothing is converted. The converting tests put a
  // real executable under the same name.
  run.work().Write("quorbelt.dat", "stand-in");
  run.Start();
  std::vector<Reply> replies = kNewFileWithOneQuestion;
  replies.push_back({kMenuPrompt, {}, "e"});
  Play(run, replies);
  // The files are compared only after the program has ended, so nothing is still being written.
  ASSERT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
  EXPECT_EQ(run.work().Read("QUIZ.TTF"), kWritten);
  EXPECT_EQ(run.work().Names(), (std::vector<std::string>{"QUIZ.TTF", "quorbelt.dat"}));
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

TEST_F(SessionEndToEndTest, TheSavedQuestionIsConvertedIntoTheGameFile) {
  if (access(kUnzip.c_str(), X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  // Taken from the build's settings, so that the expected screen follows whatever address the
  // program was built with.
  const std::string email = BuildSettings().maintainer_email;
  struct Case {
    const char* delete_key;
    std::vector<std::string> names_after;
  };
  // The names are compared in order, so each list is sorted by byte value: "QUIZ.TRV" before
  // "QUIZ.TTF", and capitals before small letters.
  const Case kCases[] = {
      {"n", {"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}},
      {"y", {"QUIZ.TRV", "quorbelt.dat"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.delete_key);
    // Each case gets a run of its own, so the second does not find the first one's QUIZ.TRV in its
    // folder.
    ProgramRun run;
    // Kept in memory for the comparison after the run. An empty string would mean that the
    // archiver could not be read, and the case stops there.
    const std::string archiver = ReadAll(testing::ArchiverPath());
    ASSERT_FALSE(archiver.empty());
    run.work().Write("quorbelt.dat", archiver);
    // The program runs this file as its archiver, so the copy needs the execute permission.
    ASSERT_EQ(chmod(run.work().PathOf("quorbelt.dat").c_str(), 0755), 0);
    run.Start();
    std::vector<Reply> replies = kNewFileWithOneQuestion;
    replies.push_back({kMenuPrompt, {}, "c"});
    // Here each typed line must show before its Enter; the run that is only saved types them
    // all ahead.
    Play(run, replies, Echo::kAwaited);

    // The question is the lowest text on the expected screen. Waiting for it first lets the
    // comparison below take a single reading.
    ASSERT_TRUE(run.pane().WaitForText(" would you like to delete it now Y or N"))
        << run.pane().Dump();
    EXPECT_EQ(
        run.pane().Screen(),
        Rows({"", "", " the QUIZ.TTF file is being converted", "",
              " the QUIZ.TTF file has been converted", " it is now usable with the trivia game.",
              " also if you send it to me as an attached file at", " " + email,
              " I would very much like to put it up on my web site",
              " you no longer need the QUIZ.TTF file unless you want to work on it further",
              " would you like to delete it now Y or N"}))
        << run.pane().Dump();
    run.pane().Press(c.delete_key);
    const std::string last_question = " press E to exit program or any other key to continue";
    // The whole screen, not its first sign: a terminal may show one drawing in parts (wine's
    // console does), and the rows blanked around the question may come after it.
    const std::vector<std::string> after_deletion = Rows({"", "", last_question});
    EXPECT_TRUE(run.pane().WaitFor([&](const auto& screen) { return screen == after_deletion; }))
        << run.pane().Dump();
    run.pane().Press("e");
    ASSERT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();

    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
    EXPECT_EQ(run.work().Names(), c.names_after);
    // The conversion gives the archiver a working name and then its stored name back, so its
    // content is checked as well as its presence in the listing.
    EXPECT_EQ(run.work().Read("quorbelt.dat"), archiver);
    // True only for the "n" case; the listing compared above already settles which case must still
    // have the file.
    if (run.work().Exists("QUIZ.TTF")) {
      EXPECT_EQ(run.work().Read("QUIZ.TTF"), kWritten);
    }
    // The status comes straight from waitpid, and 0 there means a normal exit with code 0.
    const Finished tested = RunProgram({kUnzip, "-t", run.work().PathOf("QUIZ.TRV")}, {});
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;
    // With -p unzip writes nothing but the member's content, so the output can be compared byte
    // for byte. No shell is involved, so the & in the name needs no quoting.
    const Finished unpacked =
        RunProgram({kUnzip, "-p", run.work().PathOf("QUIZ.TRV"), "trivia.q&a"}, {});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    // After "y" the source is gone, and this copy in the game file is the one place left to check
    // the question's text.
    EXPECT_EQ(unpacked.out, kWritten);
  }
}

// The file format's worked example typed in whole, two questions, and converted: the question
// file holds it byte for byte, and the game file holds the question file.
TEST_F(SessionEndToEndTest, TheWorkedExampleIsWrittenAndConverted) {
  if (access(kUnzip.c_str(), X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  const std::vector<Reply> replies = {
      {kNamePrompt, {"quiz"}, ""},
      {kTitlePrompt, {"World capitals"}, ""},
      {kAuthorPrompt, {"Quiz club"}, ""},
      {kQuestionPrompt, {"Which city is the capital", "of Australia?", ""}, ""},
      {kAnswersPrompt, {"Sydney", "Canberra", "Melbourne", ""}, ""},
      {kNumberPrompt, {"2"}, ""},
      {kNumberConfirmation, {}, "y"},
      {kCommentsPrompt,
       {"Sydney and Melbourne are larger,", "but neither is the capital.", ""},
       ""},
      {kReviewPrompt, {}, "Space"},
      {kSavePrompt, {}, "y"},
      {kMenuPrompt, {}, "a"},
      {kQuestionPrompt, {"How many legs has a spider?", ""}, ""},
      {kAnswersPrompt, {"six", "eight", ""}, ""},
      {kNumberPrompt, {"2"}, ""},
      {kNumberConfirmation, {}, "y"},
      {kCommentsPrompt, {""}, ""},
      {kReviewPrompt, {}, "Space"},
      {kSavePrompt, {}, "y"},
      {kMenuPrompt, {}, "c"},
      {" would you like to delete it now Y or N", {}, "n"},
      {" press E to exit program or any other key to continue", {}, ""},
  };
  ProgramRun run;
  run.work().Write("quorbelt.dat", ReadAll(testing::ArchiverPath()));
  ASSERT_EQ(chmod(run.work().PathOf("quorbelt.dat").c_str(), 0755), 0);
  run.Start();
  for (const Reply& reply : replies) {
    ASSERT_TRUE(run.Play(reply, Echo::kAwaited)) << reply.prompt << "\n" << run.pane().Dump();
  }
  ASSERT_EQ(run.PressUntilEnd("e"), 0) << run.pane().Dump();
  EXPECT_EQ(run.work().Read("QUIZ.TTF"), testing::kWorkedExampleFile);
  EXPECT_EQ(run.work().Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  const Finished tested = RunProgram({kUnzip, "-t", run.work().PathOf("QUIZ.TRV")}, {});
  EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  const Finished unpacked =
      RunProgram({kUnzip, "-p", run.work().PathOf("QUIZ.TRV"), "trivia.q&a"}, {});
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, testing::kWorkedExampleFile);
}

// At a key wait the cursor is hidden, and it stands where the drawing of that screen left it:
// after the last cell written. Both systems leave it at the same place on the same screens.
TEST_F(SessionEndToEndTest, AtEveryKeyWaitTheHiddenCursorStandsAfterTheLastCellDrawn) {
  struct Case {
    Reply reply;
    std::pair<int, int> cursor;  // where it stands when the reply's key goes
  };
  const Case kCases[] = {
      {{" press the number of your choice", {}, "1"}, {6, 33}},
      {{kNamePrompt, {"quiz"}, ""}, {}},
      {{" which is a trivia temperary question and answer file", {}, "y"}, {9, 77}},
      {{kTitlePrompt, {"T"}, ""}, {}},
      {{kAuthorPrompt, {"A"}, ""}, {}},
      {{kQuestionPrompt, {"Q?", ""}, ""}, {}},
      {{kAnswersPrompt, {"yes", "no", ""}, ""}, {}},
      {{kNumberPrompt, {"2"}, ""}, {}},
      {{kNumberConfirmation, {}, "y"}, {24, 24}},
      {{kCommentsPrompt, {""}, ""}, {}},
      {{kReviewPrompt, {}, "Space"}, {12, 50}},
      {{kSavePrompt, {}, "y"}, {20, 33}},
      {{kMenuPrompt, {}, "c"}, {24, 33}},
      {{" would you like to delete it now Y or N", {}, "n"}, {11, 40}},
      {{" press E to exit program or any other key to continue", {}, "e"}, {11, 40}},
  };
  ProgramRun run;
  run.work().Write("quorbelt.dat", ReadAll(testing::ArchiverPath()));
  ASSERT_EQ(chmod(run.work().PathOf("quorbelt.dat").c_str(), 0755), 0);
  run.work().Write("QUIZ.TTF", "t>old\r\nb>old\r\n");
  run.Start();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reply.prompt);
    if (!c.reply.key.empty()) {
      // A terminal may show a drawing in parts (wine's console does): the cursor is looked at
      // once the whole screen has come.
      const bool there = run.pane().WaitFor([&](const std::vector<std::string>& rows) {
        return std::find(rows.begin(), rows.end(), c.reply.prompt) != rows.end() &&
               run.pane().Cursor() == c.cursor;
      });
      const auto [row, column] = run.pane().Cursor();
      EXPECT_TRUE(there) << "the cursor is at row " << row << ", column " << column << "\n"
                         << run.pane().Dump();
    }
    ASSERT_TRUE(run.Play(c.reply, Echo::kAwaited)) << run.pane().Dump();
  }
  ASSERT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
  EXPECT_EQ(run.work().Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

}  // namespace
}  // namespace vellicor::e2e

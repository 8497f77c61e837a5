// A whole session on a real terminal: a new file, one question, the conversion, the exit.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/session.h"
#include "testing/temp_dir.h"
#include "tests/e2e/tmux_pane.h"

namespace vellicor::e2e {
namespace {

// Waits for a text on the screen, then types a line (when not null) and presses a key.
// Keys reach a key prompt only once its text shows: the prompt drops what was typed before.
struct Step {
  // Also serves to wait for an echo: a step may name the line typed before it instead of a prompt.
  const char* wait_for;
  const char* line;
  // A tmux key name, pressed after the line if there is one; with a null line it is the whole
  // answer.
  const char* press;
};

TEST(ConversionEndToEndTest, ANewFileWithOneQuestionBecomesAGameFile) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // The script's results and the tmux sockets get folders of their own, so the exact listing of
  // the work folder at the end sees only the data file and what the run left there.
  testing::TempDir work;
  testing::TempDir results;
  testing::TempDir sockets;
  std::filesystem::copy_file(testing::ArchiverPath(), work.PathOf("quorbelt.dat"));
  ::chmod(work.PathOf("quorbelt.dat").c_str(), 0755);
  // The status is written under a temporary name and renamed last, so once "status" exists both it
  // and the modes in "after" are complete.
  results.Write("run.sh", "stty -a >'" + results.PathOf("before") + "'\n'" + VELLICOR_PROGRAM_PATH +
                              "'\necho $? >'" + results.PathOf("status") + ".new'\nstty -a >'" +
                              results.PathOf("after") + "'\nmv '" + results.PathOf("status") +
                              ".new' '" + results.PathOf("status") + "'\n");
  TmuxPane pane(work.path(), sockets.path());
  pane.Type("sh '" + results.PathOf("run.sh") + "'");
  pane.Press("Enter");

  // A blank line ends the question and the answers. After "Amazon" shows, for example, the step
  // with a null line presses Enter alone, which leaves two answers, and "1" then picks "Nile".
  const Step kSteps[] = {
      {" no more than 8 letters please", "quiz", "Enter"},
      {" Enter the title for the trivia file no more than 78 characters please", "Rivers", "Enter"},
      {" Enter your name no more than 78 characters please", "Ann", "Enter"},
      {" press enter on a blank line to end question", "Which river is the longest?", "Enter"},
      {"Which river is the longest?", nullptr, "Enter"},
      {" press enter on a blank line to end entering answers", "Nile", "Enter"},
      {"Nile", "Amazon", "Enter"},
      {"Amazon", nullptr, "Enter"},
      {" enter the number of the correct answer", "1", "Enter"},
      {" is this correct Y or N", nullptr, "y"},
      {" press enter on a blank line to finish entering comment lines", nullptr, "Enter"},
      {" press any key to continue when you have finished", nullptr, "Space"},
      {" question and answer file Y or N", nullptr, "y"},
      {" press the letter of your choice", nullptr, "c"},
      {" would you like to delete it now Y or N", nullptr, "n"},
      {" press E to exit program or any other key to continue", nullptr, "e"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.wait_for);
    ASSERT_TRUE(pane.WaitForText(step.wait_for)) << pane.Dump();
    if (step.line != nullptr) {
      pane.Type(step.line);
      // The echo must show before the key goes, so Enter is not sent ahead of its line.
      ASSERT_TRUE(pane.WaitForText(step.line)) << pane.Dump();
    }
    pane.Press(step.press);
  }
  ASSERT_TRUE(WaitForFile(results.PathOf("status"))) << pane.Dump();
  EXPECT_EQ(results.Read("status"), "0\n");
  EXPECT_EQ(results.Read("after"), results.Read("before"));

  // The whole list is compared, so a leftover zip.exe or trivia.q&a fails here too. QUIZ.TTF stays
  // because the delete prompt was answered with "n".
  EXPECT_EQ(work.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  const std::string written = work.Read("QUIZ.TTF");
  // A search from position 0 gives 0 only when the file starts with this text; the rest of the
  // record is not compared here.
  EXPECT_EQ(written.rfind("t>Rivers\r\nb>Ann\r\nq>Which river is the longest?\r\n1>Nile\r\n", 0),
            0u);
  const Finished tested = RunProgram({"/usr/bin/unzip", "-t", work.PathOf("QUIZ.TRV")}, {});
  EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;
  // With -p unzip writes only the member's bytes to its output, so they can be compared directly
  // with the question file.
  const Finished unpacked =
      RunProgram({"/usr/bin/unzip", "-p", work.PathOf("QUIZ.TRV"), "trivia.q&a"}, {});
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, written);
}

}  // namespace
}  // namespace vellicor::e2e

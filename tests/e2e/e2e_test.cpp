// The built program on a real terminal: a tmux pane of 80x25 with a shell in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using std::chrono::milliseconds;

const std::string kProgram = VELLICOR_PROGRAM_PATH;
const std::string kTitleRow = std::string(19, ' ') + " Vellicor     By Ardenvale";
const std::string kMenuLine = " 1 = create a new question and answer file";
const std::string kExitQuestion = " do you realy want to exit the program Y or N";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

// A directory from which the program reaches its main menu.
void LayMenuFiles(ProgramRun& s) {
  s.work().Write("quorbelt.dat", "stand-in");
  s.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
}

TEST_F(EndToEndTest, StartsWithTheTitleAndTheMenuAndEndsOnEscThenY) {
  ProgramRun s;
  LayMenuFiles(s);
  s.Start();
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  const auto rows = s.pane().Screen();
  EXPECT_EQ(rows[0], kTitleRow);
  EXPECT_EQ(rows[2], kMenuLine);
  EXPECT_EQ(rows[3], " 2 = add to or convert an existing question and answer file");
  EXPECT_EQ(rows[5], " press the number of your choice");
  s.pane().Press("Escape");
  ASSERT_TRUE(s.pane().WaitForText(kExitQuestion)) << s.pane().Dump();
  s.pane().Press("y");
  EXPECT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
  // The exit clears the screen; the shell goes on at the top.
  const std::string prompt = s.pane().prompt();
  ASSERT_TRUE(s.pane().WaitFor([&](const auto& r) { return r[0] == prompt; })) << s.pane().Dump();
  for (int row = 1; row < 25; ++row) EXPECT_EQ(s.pane().Screen()[row], "") << row + 1;
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST_F(EndToEndTest, WithoutTheArchiverTheMessageStaysAndTheShellGoesOnBelowIt) {
  ProgramRun s;
  s.Start();
  ASSERT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
  const std::string prompt = s.pane().prompt();
  ASSERT_TRUE(s.pane().WaitFor([&](const auto& r) { return r[10] == prompt; })) << s.pane().Dump();
  const auto rows = s.pane().Screen();
  EXPECT_EQ(rows[0], kTitleRow);
  EXPECT_EQ(rows[2], " sorry but I could not find the quorbelt.dat file");
  EXPECT_EQ(rows[3], " this program can not convert your file");
  EXPECT_EQ(s.pane().Cursor(), std::make_pair(11, 3));
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST_F(EndToEndTest, ASignalFromOutsideEndsTheRunAndTheTerminalIsGivenBack) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRun s;
    LayMenuFiles(s);
    s.Start();
    ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
    const pid_t pid = s.Pid();
    ASSERT_GT(pid, 0);
    kill(pid, signal);
    EXPECT_EQ(s.WaitForEnd(), 128 + signal) << s.pane().Dump();
    EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
    // No second screen: what the program showed stays.
    EXPECT_EQ(s.pane().Screen()[2], kMenuLine);
  }
}

TEST_F(EndToEndTest, WaitingForAKeyTakesNoProcessorTime) {
  ProgramRun s;
  LayMenuFiles(s);
  s.Start();
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  const pid_t pid = s.Pid();
  ASSERT_GT(pid, 0);
  const auto ticks = [pid] {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atol(field.c_str());
      if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
  };
  const long before = ticks();
  std::this_thread::sleep_for(milliseconds(1500));
  const long after = ticks();
  EXPECT_LE(after - before, 1) << "ticks while waiting for a key";
  s.pane().Press("Escape");
  ASSERT_TRUE(s.pane().WaitForText(kExitQuestion));
  s.pane().Press("y");
  EXPECT_EQ(s.WaitForEnd(), 0);
}

TEST_F(EndToEndTest, ASmallWindowShowsTheSizeNeededAndTheScreenComesBack) {
  ProgramRun s;
  LayMenuFiles(s);
  s.Start();
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  s.pane().Tmux({"resize-window", "-t", "e2e", "-x", "60", "-y", "20"});
  ASSERT_TRUE(s.pane().WaitForText("needs a window of at least 80x25")) << s.pane().Dump();
  s.pane().Tmux({"resize-window", "-t", "e2e", "-x", "80", "-y", "25"});
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  EXPECT_EQ(s.pane().Screen()[0], kTitleRow);
  s.pane().Press("Escape");
  ASSERT_TRUE(s.pane().WaitForText(kExitQuestion)) << s.pane().Dump();
  s.pane().Press("y");
  EXPECT_EQ(s.WaitForEnd(), 0);
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST_F(EndToEndTest, TypedCharactersShowAndCtrlCBreaks) {
  ProgramRun s;
  s.work().Write("quorbelt.dat", "stand-in");
  s.Start();
  ASSERT_TRUE(s.pane().WaitForText(kNamePrompt)) << s.pane().Dump();
  s.pane().Type("h\xc3\xa9llo");
  ASSERT_TRUE(s.pane().WaitForText("h\xc3\xa9llo")) << s.pane().Dump();
  s.pane().Press("C-c");
  ASSERT_TRUE(s.pane().WaitForText("Hit any key to return to system")) << s.pane().Dump();
  EXPECT_TRUE(s.pane().WaitForText("h\xc3\xa9llo*Break*")) << s.pane().Dump();
  // Keys that come during the short pause before the wait are dropped: press until it ends.
  for (int i = 0; i < 50 && !s.Ended(); ++i) {
    s.pane().Press("x");
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST(NotATerminalTest, SaysWhatItNeedsAndEnds) {
  const Finished run = RunProgram({kProgram}, {"PATH=/usr/bin:/bin"}, "/dev/null");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(run.err, "vellicor: needs a terminal for keyboard and screen\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace vellicor::e2e

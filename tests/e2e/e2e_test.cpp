// The built program on a real terminal: a tmux pane of 80x25 with a shell in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/program_run.h"
#include "testing/session.h"
#include "testing/temp_dir.h"
#include "tests/e2e/conversion_road.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using std::chrono::milliseconds;
using testing::ReadAll;

const std::string kProgram = VELLICOR_PROGRAM_PATH;
const std::string kTitleRow = std::string(19, ' ') + " Vellicor     By Ardenvale";
const std::string kMenuLine = " 1 = create a new question and answer file";
const std::string kExitQuestion = " do you realy want to exit the program Y or N";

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

TEST_F(EndToEndTest, ADumbTerminalIsRefusedBeforeAnythingIsDrawn) {
  ProgramRun s;
  LayMenuFiles(s);
  s.Start({"TERM=dumb"});
  EXPECT_EQ(s.WaitForEnd(), 1) << s.pane().Dump();
  EXPECT_TRUE(s.pane().WaitForText(
      "vellicor: needs a terminal that can place the cursor, which TERM=dumb cannot"))
      << s.pane().Dump();
  // The window was never cleared: the command that started the program is still on it.
  EXPECT_TRUE(s.pane().WaitForText("run.sh")) << s.pane().Dump();
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST_F(EndToEndTest, WithoutTERMTheProgramWorksAsOnAnyTerminal) {
  ProgramRun s;
  LayMenuFiles(s);
  s.Start({"TERM"});
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  EXPECT_EQ(s.pane().Screen()[0], kTitleRow);
  s.pane().Press("Escape");
  ASSERT_TRUE(s.pane().WaitForText(kExitQuestion)) << s.pane().Dump();
  s.pane().Press("y");
  EXPECT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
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

// Started with a console of its own (on Windows by a double click), which closes with the
// program, an end that leaves a message waits for a key; from a shell, above, it does not.
// Only a program that can be started so here (the Windows one under wine) has the case.
TEST_F(EndToEndTest, InAConsoleOfItsOwnTheLastMessageWaitsForAKey) {
  if (std::getenv("VELLICOR_OWN_CONSOLE_RUNS") == nullptr) {
    GTEST_SKIP() << "needs a program that can start in a console of its own, as the Windows "
                    "one under wine can (VELLICOR_OWN_CONSOLE_RUNS=1, which scripts/windows sets)";
  }
  ProgramRun s;
  s.Start({"VELLICOR_OWN_CONSOLE=1"});
  ASSERT_TRUE(s.pane().WaitForText(" my phone number is ")) << s.pane().Dump();
  std::this_thread::sleep_for(milliseconds(500));  // an end that did not wait is over by now
  EXPECT_FALSE(s.Ended()) << s.pane().Dump();
  s.pane().Press("x");
  EXPECT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
}

// A window too small for the screen shows only the size notice while the run goes on; a run
// that ends without asking for a key leaves its last message readable all the same.
TEST_F(EndToEndTest, WithoutTheArchiverTheMessageIsReadableInASmallWindow) {
  ProgramRun s;
  s.pane().Tmux({"resize-window", "-t", "e2e", "-x", "60", "-y", "20"});
  s.Start();
  ASSERT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
  const std::vector<std::string> kMessage = {
      " sorry but I could not find the quorbelt.dat file",
      " this program can not convert your file",
      " to be usable with the trivia game without it",
      " you may want to down-load a new copy of the trivia.zip file from my web page",
      // Then the build's contact details.
      " at ",
      " write me at ",
      " my phone number is ",
  };
  const std::string prompt = s.pane().prompt();
  // Lines the window's width broke are read whole.
  const auto joined = [&] {
    std::vector<std::string> lines;
    std::stringstream text(s.pane().Tmux({"capture-pane", "-p", "-J", "-t", "e2e"}));
    for (std::string line; std::getline(text, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  };
  std::vector<std::string> lines;
  const bool prompt_back = s.pane().WaitFor([&](const auto&) {
    lines = joined();
    return std::find(lines.begin(), lines.end(), prompt) != lines.end();
  });
  ASSERT_TRUE(prompt_back) << s.pane().Dump();
  const auto title = std::find(lines.begin(), lines.end(), kTitleRow);
  ASSERT_NE(title, lines.end()) << s.pane().Dump();
  ASSERT_GE(lines.end() - title, 11) << s.pane().Dump();
  EXPECT_EQ(title[1], "");
  for (std::size_t i = 0; i < kMessage.size(); ++i) {
    const std::string& line = title[2 + static_cast<std::ptrdiff_t>(i)];
    if (i < 4) {
      EXPECT_EQ(line, kMessage[i]);
    } else {
      EXPECT_TRUE(line.starts_with(kMessage[i]) && line.size() > kMessage[i].size()) << line;
    }
  }
  EXPECT_EQ(title[9], "");
  EXPECT_EQ(title[10], prompt);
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
    std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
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

TEST_F(EndToEndTest, AWindowTooSmallFromTheStartShowsTheSizeNeededAndTakesNoKey) {
  ProgramRun s;
  LayMenuFiles(s);
  s.pane().Tmux({"resize-window", "-t", "e2e", "-x", "60", "-y", "20"});
  s.Start();
  ASSERT_TRUE(s.pane().WaitForText("Vellicor needs a window of at least 80x25; this one is"))
      << s.pane().Dump();
  const auto rows = s.pane().Screen();
  EXPECT_EQ(rows[1], "60x20.");
  for (const std::string& row : rows) EXPECT_EQ(row.find("Ardenvale"), std::string::npos) << row;
  if (vellicor::testing::RunsTheWindowsProgram()) {
    // Wine's console reads the terminal and keeps the size it had at the start: nothing tells
    // when the program has had the keys, and the window never fits for it. Esc and then "y"
    // would end the run from the main menu, were they taken.
    s.pane().Press("Escape");
    std::this_thread::sleep_for(milliseconds(1000));
    s.pane().Press("y");
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(s.Ended()) << s.pane().Dump();
    std::string row = s.pane().Screen()[1];
    // Wine's console takes the pane's terminal from its echo only once the program first
    // reads keys, which a slow start may leave after the Esc: that echo is wine's.
    if (row.ends_with("^[")) row.resize(row.size() - 2);
    EXPECT_EQ(row, "60x20.") << s.pane().Dump();
    return;
  }
  // "1" would take the run from the main menu to a new file's name, were it taken.
  s.pane().Press("1");
  ASSERT_TRUE(s.WaitForKeysTaken()) << s.pane().Dump();
  EXPECT_EQ(s.pane().Screen()[1], "60x20.") << s.pane().Dump();
  s.pane().Tmux({"resize-window", "-t", "e2e", "-x", "80", "-y", "25"});
  ASSERT_TRUE(s.pane().WaitForText(kMenuLine)) << s.pane().Dump();
  EXPECT_FALSE(s.pane().WaitForText(kNamePrompt, milliseconds(0))) << s.pane().Dump();
  s.pane().Press("Escape");
  ASSERT_TRUE(s.pane().WaitForText(kExitQuestion)) << s.pane().Dump();
  s.pane().Press("y");
  EXPECT_EQ(s.WaitForEnd(), 0) << s.pane().Dump();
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
  EXPECT_EQ(s.PressUntilEnd("x"), 0) << s.pane().Dump();
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
}

TEST(NotATerminalTest, SaysWhatItNeedsAndEnds) {
  const Finished run = RunProgram({kProgram}, {"PATH=/usr/bin:/bin"}, "/dev/null");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(run.err, "vellicor: needs a terminal for keyboard and screen\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(EndToEndTest, ASignalWhileTheArchiverRunsEndsTheRunOnceItIsDone) {
  struct Case {
    int signal;
    bool archiver_too;  // a hang-up reaches the whole foreground group
    int times;          // a closed window: one hang-up through the shell, one from the terminal
  };
  for (const Case& c : {Case{SIGTERM, false, 1}, Case{SIGINT, false, 1}, Case{SIGHUP, false, 1},
                        Case{SIGHUP, true, 1}, Case{SIGHUP, false, 2}}) {
    SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << " " << c.times << "x"
                                      << (c.archiver_too ? " to the archiver too" : ""));
    ProgramRun s;
    HeldArchiver archiver;
    const pid_t archiver_pid = StartConversion(s, archiver);
    ASSERT_GT(archiver_pid, 0) << s.pane().Dump();
    const pid_t pid = s.Pid();
    ASSERT_GT(pid, 0);
    // Both names of the data file are used now: it runs as zip.exe.
    EXPECT_TRUE(s.work().Exists("zip.exe"));
    for (int i = 0; i < c.times; ++i) {
      EXPECT_TRUE(SignalAndSeeItWaitOn(pid, c.signal)) << "the run waits for the archiver";
    }
    if (c.archiver_too) {
      kill(archiver_pid, c.signal);
    } else {
      EXPECT_FALSE(s.Ended()) << "the run waits for the archiver";
      archiver.Release();
    }
    EXPECT_EQ(s.WaitForEnd(), 128 + c.signal) << s.pane().Dump();
    EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
    // The data file has its stored name back, the transfer file is gone, the source is whole.
    EXPECT_TRUE(s.work().Exists("quorbelt.dat"));
    EXPECT_FALSE(s.work().Exists("zip.exe"));
    EXPECT_FALSE(s.work().Exists("trivia.q&a"));
    EXPECT_EQ(s.work().Read("QUIZ.TTF"), "t>A quiz\r\nb>Someone\r\n");
    EXPECT_EQ(s.work().Exists("QUIZ.TRV"), !c.archiver_too);
  }
}

// The window closed while the archiver runs, with a shell in it that passes its hang-up on
// to its jobs: the run lets the archiver finish and leaves a clean folder. So too for a job
// stopped during the conversion, to which the shell sends a terminate signal as well.
TEST_F(EndToEndTest, ClosingTheWindowDuringTheArchiverLeavesAWholeGameFileAndACleanFolder) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "the job stopped" : "the job running");
    ProgramRun s;
    s.pane().Type("HISTFILE= exec /bin/bash --norc --noprofile");
    s.pane().Press("Enter");
    // Only bash says "bash" here.
    s.pane().Type("echo ${BASH_VERSION:+b}ash is here");
    s.pane().Press("Enter");
    ASSERT_TRUE(s.pane().WaitFor([](const auto& rows) {
      return std::find(rows.begin(), rows.end(), "bash is here") != rows.end();
    })) << s.pane().Dump();
    std::string shell = s.pane().Tmux({"display-message", "-p", "-t", "e2e", "#{pane_pid}"});
    const pid_t shell_pid = static_cast<pid_t>(std::atoi(shell.c_str()));
    HeldArchiver archiver;
    ASSERT_GT(StartConversion(s, archiver), 0) << s.pane().Dump();
    const pid_t pid = s.Pid();
    ASSERT_GT(pid, 0);
    // The state letter of the program's process; "Z" or "" once it has ended.
    const auto state_of = [pid] {
      const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
      const std::size_t end = stat.rfind(')');
      return end == std::string::npos || end + 2 >= stat.size() ? std::string()
                                                                : stat.substr(end + 2, 1);
    };
    const auto wait_for = [&](const auto& done) {
      for (int i = 0; i < 500 && !done(state_of()); ++i) {
        std::this_thread::sleep_for(milliseconds(20));
      }
      return done(state_of());
    };
    if (stopped) {
      kill(-getpgid(pid), SIGTSTP);
      archiver.Release();
      ASSERT_TRUE(wait_for([](const std::string& state) { return state == "T"; }))
          << s.pane().Dump();
    }
    s.pane().Tmux({"kill-window", "-t", "e2e"});
    const auto gone = [](const std::string& state) { return state.empty() || state == "Z"; };
    if (!stopped) {
      // The shell passes the hang-up on before it ends; then the program has it.
      ASSERT_TRUE(WaitForGone(shell_pid)) << s.pane().Dump();
      ASSERT_TRUE(WaitForSignalTaken(pid, SIGHUP) && !gone(state_of()))
          << "the run waits for the archiver";
      archiver.Release();
    }
    const bool ended = wait_for(gone);
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.work().Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
    EXPECT_EQ(s.work().Read("quorbelt.dat"), archiver.Script());
  }
}

// Asked twice, the program ends at once, even while the archiver runs: the terminal is given
// back all the same, and the data file is left under its working name, whole, for the next
// start's clean-up.
TEST_F(EndToEndTest, ASecondSignalEndsTheRunAtOnceAndTheDataFileIsNotLost) {
  ProgramRun s;
  HeldArchiver archiver;
  const std::string script = archiver.Script();
  const pid_t archiver_pid = StartConversion(s, archiver);
  ASSERT_GT(archiver_pid, 0) << s.pane().Dump();
  const pid_t pid = s.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(SignalAndSeeItWaitOn(pid, SIGTERM)) << "the first signal waits for the archiver";
  kill(pid, SIGTERM);
  EXPECT_EQ(s.WaitForEnd(), 128 + SIGTERM) << s.pane().Dump();
  kill(archiver_pid, SIGKILL);
  EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
  EXPECT_FALSE(s.work().Exists("quorbelt.dat"));
  ASSERT_TRUE(s.work().Exists("zip.exe"));
  EXPECT_EQ(s.work().Read("zip.exe"), script);
  EXPECT_EQ(s.work().Read("QUIZ.TTF"), "t>A quiz\r\nb>Someone\r\n");
}

// The signal comes together with the key that saves a question: whether it is taken before
// the key or after it, the file is the header or the header and the whole record, and the
// terminal is given back.
TEST_F(EndToEndTest, ASignalAsAQuestionIsSavedLeavesNoPartOfARecord) {
  const std::string header = "t>T\r\nb>A\r\n";
  const std::string record = "q>Q\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n";
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRun s;
    s.work().Write("quorbelt.dat", "stand-in");
    s.Start();
    ASSERT_TRUE(s.pane().WaitForText(" no more than 8 letters please")) << s.pane().Dump();
    for (const char* line : {"quiz", "T", "A", "Q", "", "a", "b", "", "1"}) {
      s.pane().Type(line);
      s.pane().Press("Enter");
    }
    ASSERT_TRUE(s.pane().WaitForText(" is this correct Y or N")) << s.pane().Dump();
    s.pane().Press("y");
    s.pane().Press("Enter");  // no comment
    ASSERT_TRUE(s.pane().WaitForText(" press any key to continue when you have finished"))
        << s.pane().Dump();
    s.pane().Press("x");
    ASSERT_TRUE(s.pane().WaitForText(" if you don't it will be deleted")) << s.pane().Dump();
    const pid_t pid = s.Pid();
    ASSERT_GT(pid, 0);
    s.pane().Press("y");
    kill(pid, signal);
    EXPECT_EQ(s.WaitForEnd(), 128 + signal) << s.pane().Dump();
    EXPECT_EQ(s.ModesAfter(), s.ModesBefore());
    const std::string text = s.work().Read("QUIZ.TTF");
    EXPECT_TRUE(text == header || text == header + record) << text;
  }
}

}  // namespace
}  // namespace vellicor::e2e

// Typing on a real terminal: what reaches the program as keys, and what the program sends
// back for each typed character.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using std::chrono::milliseconds;

// The title is read on row 10 from column 1.
constexpr int kTitleRow = 10;

class TypingEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    run_.work().Write("quorbelt.dat", "stand-in");
    run_.Start();
    ASSERT_TRUE(run_.Play({kNamePrompt, {"quiz"}, ""})) << run_.pane().Dump();
    ASSERT_TRUE(run_.pane().WaitForText(kTitlePrompt)) << run_.pane().Dump();
  }

  bool TitleRowIs(const std::string& text, int cursor_column) {
    return run_.pane().WaitFor([&](const auto& rows) {
      return rows[kTitleRow - 1] == text &&
             run_.pane().Cursor() == std::make_pair(kTitleRow, cursor_column);
    });
  }

  // Breaks off at the question prompt and answers the error report's key, so that the run
  // ends in order with what it has written.
  void BreakAndEnd() {
    TmuxPane& pane = run_.pane();
    ASSERT_TRUE(pane.WaitForText(kQuestionPrompt)) << pane.Dump();
    pane.Press("C-c");
    ASSERT_TRUE(pane.WaitForText("Hit any key to return to system")) << pane.Dump();
    // Keys that come during the short pause before the wait are dropped: press until it ends.
    ASSERT_EQ(run_.PressUntilEnd("x"), 0) << pane.Dump();
  }

  ProgramRun run_;
};

TEST_F(TypingEndToEndTest, ASequenceCutShortSwallowsNoKeyTypedAfterIt) {
  TmuxPane& pane = run_.pane();
  pane.Tmux({"send-keys", "-t", "e2e", "-H", "1b", "5b", "31"});  // Esc [ 1, and nothing more
  std::this_thread::sleep_for(milliseconds(1000));
  pane.Type("Quiz night");
  EXPECT_TRUE(TitleRowIs("Quiz night", 11)) << pane.Dump();
  pane.Press("Enter");
  ASSERT_TRUE(run_.Play({kAuthorPrompt, {"Al"}, ""})) << pane.Dump();
  BreakAndEnd();
  if (HasFatalFailure()) return;
  EXPECT_EQ(run_.work().Read("QUIZ.TTF"), "t>Quiz night\r\nb>Al\r\n");
}

// The window closes while the title is typed: whatever the pane's shell passes on, the run
// ends as a hang-up ends it (the status of SIGHUP, which scripts tell from an orderly end)
// and leaves nothing behind in the folder.
TEST_F(TypingEndToEndTest, AClosedWindowEndsTheRunAsAHangUp) {
  TmuxPane& pane = run_.pane();
  pane.Type("Quiz");
  ASSERT_TRUE(TitleRowIs("Quiz", 5)) << pane.Dump();
  const pid_t pid = run_.Pid();
  ASSERT_GT(pid, 0);
  pane.Tmux({"kill-pane", "-t", "e2e"});
  EXPECT_EQ(run_.WaitForEnd(), 128 + SIGHUP);
  EXPECT_EQ(ProcessState(pid), "");
  EXPECT_EQ(run_.work().Names(), std::vector<std::string>{"quorbelt.dat"});
}

// Whether a process's peak memory is the program's: the sanitizers hold freed memory back.
#ifdef VELLICOR_FREED_MEMORY_HELD
constexpr bool kPeakIsTheProgramsOwn = false;
#else
constexpr bool kPeakIsTheProgramsOwn = true;
#endif

// The peak of a process's resident memory, in kB; -1 when it cannot be read.
long PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// A paste of a megabyte into the title, far past what any line takes: the program keeps no
// more of it than its key queue holds, and rings for the refused keys now and then, not once
// a key.
TEST_F(TypingEndToEndTest, AHugePasteKeepsMemoryBoundedAndRingsNotOnceAKey) {
  TmuxPane& pane = run_.pane();
  const pid_t pid = run_.Pid();
  ASSERT_GT(pid, 0);
  const long before = PeakMemoryKb(pid);
  ASSERT_GT(before, 0);
  testing::TempDir record;
  const std::string sent = record.PathOf("sent");
  pane.Tmux({"pipe-pane", "-t", "e2e", "-O", "cat > '" + sent + "'"});
  constexpr std::size_t kPasteBytes = 1 << 20;
  std::string paste;
  paste.reserve(kPasteBytes);
  while (paste.size() < kPasteBytes) paste += "abcdefghijklmnopqrstuvwxyz";
  paste.resize(kPasteBytes);
  record.Write("paste", paste);
  pane.Tmux({"load-buffer", "-b", "big", record.PathOf("paste")});
  pane.Tmux({"paste-buffer", "-b", "big", "-t", "e2e"});
  // The paste has been read to its end once a line typed after it shows; keys typed while
  // the queue is full are lost, so the line is typed again until it shows.
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    pane.Press("Escape");
    if (!pane.WaitFor([](const auto& rows) { return rows[kTitleRow - 1].empty(); },
                      milliseconds(2000))) {
      continue;
    }
    pane.Type("end");
    shown = pane.WaitFor(
        [](const auto& rows) { return rows[kTitleRow - 1] == "end" && rows[kTitleRow].empty(); },
        milliseconds(2000));
  }
  ASSERT_TRUE(shown) << pane.Dump();
  const long after = PeakMemoryKb(pid);
  pane.Tmux({"pipe-pane", "-t", "e2e"});
  const std::string out = testing::ReadAll(sent);
  const auto bells = std::count(out.begin(), out.end(), '\a');
  if (kPeakIsTheProgramsOwn) {
    EXPECT_LE(after - before, 1024) << "kB more at the peak: " << before << " kB, then " << after;
  }
  // A burst ends where the program finds the keyboard empty, which a busy machine makes it do
  // now and then in a paste that the terminal hands over in pieces (49 seen at a load of
  // 100): a bound far below the million refused keys, not a count of the pieces.
  EXPECT_LE(bells, static_cast<std::ptrdiff_t>(kPasteBytes / 4096));
  EXPECT_GE(bells, 1);
}

// Ctrl+Z stops the program as the terminal's suspend key, giving the terminal back to the
// shell; fg draws the screen again as it was. Ctrl+\ and Ctrl+C are still keys of the line,
// and no code 26 reaches the file.
TEST_F(TypingEndToEndTest, CtrlZStopsTheProgramAndFgGoesOnWithTheLine) {
  TmuxPane& pane = run_.pane();
  pane.Type("ab");
  ASSERT_TRUE(TitleRowIs("ab", 3)) << pane.Dump();
  const std::vector<std::string> before = pane.Screen();
  pane.Press("C-z");
  // The shell reports the job stopped once the script that leads it is; the program follows.
  ASSERT_TRUE(pane.WaitForText("Stopped")) << pane.Dump();
  const pid_t pid = run_.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForState(pid, "T")) << ProcessState(pid) << "\n" << pane.Dump();
  pane.Type("fg");
  pane.Press("Enter");
  EXPECT_TRUE(pane.WaitFor([&](const auto& rows) { return rows == before; })) << pane.Dump();
  EXPECT_TRUE(TitleRowIs("ab", 3)) << pane.Dump();
  pane.Press("C-\\");  // Right, at the end of the line a blank
  pane.Type("c");
  ASSERT_TRUE(TitleRowIs("ab c", 5)) << pane.Dump();
  pane.Press("Enter");
  ASSERT_TRUE(run_.Play({kAuthorPrompt, {"Al"}, ""})) << pane.Dump();
  BreakAndEnd();
  if (HasFatalFailure()) return;
  EXPECT_EQ(run_.ModesAfter(), run_.ModesBefore());
  EXPECT_EQ(run_.work().Read("QUIZ.TTF"), "t>ab c\r\nb>Al\r\n");
}

// Over a slow link a key's sequence may arrive in parts: Esc [ or Esc O, and the rest a while
// later. Each is still the one key, never typed text.
TEST_F(TypingEndToEndTest, ASequenceCutAfterItsFirstTwoBytesIsStillItsKey) {
  struct Case {
    const char* key;
    std::vector<std::string> begun;  // bytes sent first
    std::vector<std::string> rest;   // bytes sent 100 ms later
    std::string row;                 // the title row after "abc", the key and "X"
    int column;
  };
  const Case kCases[] = {
      {"Ctrl+Left", {"1b", "5b"}, {"31", "3b", "35", "44"}, "Xbc", 2},
      {"Left", {"1b", "5b"}, {"44"}, "abX", 4},
      {"Left in application mode", {"1b", "4f"}, {"44"}, "abX", 4},
  };
  TmuxPane& pane = run_.pane();
  const auto send = [&](const std::vector<std::string>& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
    args.insert(args.end(), bytes.begin(), bytes.end());
    pane.Tmux(args);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    pane.Type("abc");
    ASSERT_TRUE(TitleRowIs("abc", 4)) << pane.Dump();
    send(c.begun);
    std::this_thread::sleep_for(milliseconds(100));
    send(c.rest);
    pane.Type("X");
    EXPECT_TRUE(TitleRowIs(c.row, c.column)) << pane.Dump();
    // Esc empties the line for the next case.
    pane.Press("Escape");
    ASSERT_TRUE(TitleRowIs("", 1)) << pane.Dump();
  }
}

TEST_F(TypingEndToEndTest, ALineOfWordsCostsAboutOneByteACharacter) {
  TmuxPane& pane = run_.pane();
  testing::TempDir record;
  const std::string sent = record.PathOf("sent");
  pane.Tmux({"pipe-pane", "-t", "e2e", "-O", "cat > '" + sent + "'"});
  const std::string line =
      "Which city is the capital of Australia,  and why not Sydney or Melbourne? Who";
  for (std::size_t i = 0; i < line.size(); ++i) {
    pane.Type(line.substr(i, 1));
    std::string shown = line.substr(0, i + 1);
    shown.erase(shown.find_last_not_of(' ') + 1);
    ASSERT_TRUE(TitleRowIs(shown, static_cast<int>(i) + 2)) << "character " << i + 1 << "\n"
                                                            << pane.Dump();
  }
  // Whatever the pane still passes on reaches the file within a short while.
  std::uintmax_t bytes = 0;
  for (int settled = 0; settled < 5;) {
    std::this_thread::sleep_for(milliseconds(100));
    const std::uintmax_t now = std::filesystem::file_size(sent);
    settled = now == bytes ? settled + 1 : 0;
    bytes = now;
  }
  pane.Tmux({"pipe-pane", "-t", "e2e"});
  const double per_character = static_cast<double>(bytes) / static_cast<double>(line.size());
  EXPECT_LE(per_character, 1.05) << bytes << " bytes for " << line.size() << " characters";
  EXPECT_GE(bytes, line.size());
}

}  // namespace
}  // namespace vellicor::e2e

#include "console/unix_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "testing/virtual_terminal.h"

namespace vellicor {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string E(int scan) { return ExtendedKey(static_cast<std::uint8_t>(scan)); }

// A pseudo-terminal: the program gets the slave side, the test types and reads on the master.
class Pty {
 public:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed
  // openpty is only recorded. The descriptors then keep their -1 and the destructor closes
  // nothing.
  Pty() {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty";
  }
  ~Pty() {
    CloseMaster();
    // The test holds its own slave descriptor until here, so the modes can still be read with
    // tcgetattr after a child has ended.
    if (slave_ >= 0) close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int slave() const { return slave_; }
  int master() const { return master_; }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    // The -1 keeps the destructor from closing the same number twice after a test has hung up by
    // itself.
    master_ = -1;
  }

  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits until what was typed can be read on the slave side.
  void WaitTyped() const {
    pollfd in{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&in, 1, 2000), 1);
  }
  // What the program wrote, read until `done` holds for everything read so far or the time
  // is up.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                        milliseconds limit = milliseconds(5000)) {
    const auto end = Clock::now() + limit;
    while (!done(output_) && Clock::now() < end) {
      pollfd out{master_, POLLIN, 0};
      if (poll(&out, 1, 50) != 1) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return output_;
  }
  // Everything written to the slave side so far: a mark written after it comes through
  // behind it, so once the mark is read nothing written before it is still on its way.
  std::string ReadWritten() {
    static constexpr std::string_view kMark = "\x1b]written\x07";
    EXPECT_EQ(write(slave_, kMark.data(), kMark.size()), static_cast<ssize_t>(kMark.size()));
    const std::size_t from = output_.size();
    ReadUntil([&](const std::string& out) { return out.find(kMark, from) != std::string::npos; });
    if (const std::size_t at = output_.find(kMark, from); at != std::string::npos) {
      output_.erase(at, kMark.size());
    } else {
      ADD_FAILURE() << "the mark written to the terminal never came through";
    }
    return output_;
  }
  std::string WaitFor(const std::string& text) {
    return ReadUntil([&](const std::string& out) { return out.find(text) != std::string::npos; });
  }
  void ForgetOutput() { output_.clear(); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

// Compares the flag words and control characters one by one; the speeds are left out, and so is
// any padding in the structure.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void ExpectModesAsBefore(const Pty& pty, const termios& before) {
  termios now{};
  ASSERT_EQ(tcgetattr(pty.slave(), &now), 0);
  EXPECT_TRUE(SameModes(before, now));
}

// The terminal as the program found it: its modes, and the cursor shown again.
void ExpectGivenBack(Pty& pty, const termios& before) {
  ExpectModesAsBefore(pty, before);
  EXPECT_NE(pty.WaitFor("\x1b[?25h").find("\x1b[?25h"), std::string::npos);
}

// The title has 26 characters and starts at column 20, so it fills columns 20 to 45. That is why
// tests compare the first 45 characters of row 1 with 19 blanks and the title.
Screen TitleScreen() {
  Screen screen;
  screen.SetCursor(1, 20);
  for (char c : std::string(" Vellicor     By Ardenvale")) screen.WriterChar(c, 7);
  screen.SetCursor(11, 1);
  return screen;
}

TEST(UnixTerminalTest, TakesRawModeAndGivesBackTheModesItFound) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  {
    UnixTerminal terminal(pty.slave(), pty.slave(), {});
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
    struct Flag {
      const char* what;
      tcflag_t termios::*field;
      tcflag_t flag;
    };
    const Flag off[] = {
        {"echo", &termios::c_lflag, ECHO},
        {"line editing", &termios::c_lflag, ICANON},
        {"extended keys", &termios::c_lflag, IEXTEN},
        {"flow control", &termios::c_iflag, IXON},
        {"CR to LF", &termios::c_iflag, ICRNL},
        {"output processing", &termios::c_oflag, OPOST},
    };
    for (const auto& f : off) {
      SCOPED_TRACE(f.what);
      EXPECT_TRUE(before.*f.field & f.flag) << "the pty starts with it on";
      EXPECT_FALSE(raw.*f.field & f.flag);
    }
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // No key makes a signal while the program reads them: it reads Ctrl+Z itself. Where the
    // terminal sends it (while a program runs) nothing is flushed by it.
    EXPECT_FALSE(raw.c_lflag & ISIG);
    EXPECT_TRUE(raw.c_lflag & NOFLSH);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE) << "Ctrl+C is a key";
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE) << "Ctrl+\\ is a key";
    EXPECT_EQ(raw.c_cc[VSUSP], 0x1a);
    EXPECT_TRUE(terminal.IsInteractive());
  }
  ExpectModesAsBefore(pty, before);
}

TEST(UnixTerminalTest, NeedsATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe has no terminal modes to read or set. The constructor throws, so no object exists and
  // both descriptors are closed by the test.
  EXPECT_THROW(UnixTerminal(fds[0], fds[1], {}), std::system_error);
  close(fds[0]);
  close(fds[1]);
}

TEST(UnixTerminalTest, TypedBytesArriveAsKeys) {
  Pty pty;
  UnixTerminal terminal(pty.slave(), pty.slave(), {});
  // Ctrl+C, Ctrl+\, Ctrl+Q, Ctrl+S, Ctrl+Y and Ctrl+@ among them: keys, not the terminal's.
  pty.Type(std::string("a\r\n\x03\x1c\x11\x13\x19") + '\0' + "\x7f\x1b[1;5D\x1bOP\xc3\xa9\x1b[24~");
  const std::string expected[] = {"a",    "\r", "\n",   "\x03", "\x1c", "\x11", "\x13",
                                  "\x19", E(3), "\x08", E(115), E(59),  "\x82", E(134)};
  for (const auto& key : expected) {
    const auto got = terminal.ReadKey(true);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, key);
  }
  EXPECT_EQ(terminal.ReadKey(false), std::string());
}

TEST(UnixTerminalTest, ACharacterThePcLacksRingsTheBell) {
  Pty pty;
  UnixTerminal terminal(pty.slave(), pty.slave(), {});
  pty.ReadWritten();
  pty.ForgetOutput();
  pty.Type("\xe2\x82\xac");  // the euro sign
  pty.WaitTyped();
  EXPECT_EQ(terminal.ReadKey(false), std::string());
  EXPECT_EQ(pty.WaitFor("\a"), "\a");
}

TEST(UnixTerminalTest, ALoneEscComesWhenItsTimeIsUp) {
  Pty pty;
  UnixTerminal terminal(pty.slave(), pty.slave(), {});
  pty.Type("\x1b");
  const auto start = Clock::now();
  const auto key = terminal.ReadKey(true);
  const auto waited = Clock::now() - start;
  EXPECT_EQ(key, std::string("\x1b"));
  // The lower bound shows that ESC was held back in case a sequence followed; the upper one is
  // wide to allow for a slow machine.
  EXPECT_GE(waited, milliseconds(30));
  EXPECT_LT(waited, milliseconds(1000));
}

TEST(UnixTerminalTest, DiscardKeysDropsWhatWasTyped) {
  Pty pty;
  UnixTerminal terminal(pty.slave(), pty.slave(), {});
  pty.Type("xyz\x1b[A");
  pty.WaitTyped();
  terminal.DiscardKeys();
  // Were the arrow key's sequence dropped only in part, its remaining bytes would show up here as
  // keys.
  EXPECT_EQ(terminal.ReadKey(false), std::string());
  pty.Type("k");
  EXPECT_EQ(terminal.ReadKey(true), std::string("k"));
}

TEST(UnixTerminalTest, DrawsTheModelAndLeavesTheCursorWhereTheModelHasIt) {
  Pty pty;
  testing::VirtualTerminal vt(kRows, kColumns);
  {
    UnixTerminal terminal(pty.slave(), pty.slave(), {});
    const Screen screen = TitleScreen();
    terminal.Present(screen, CursorShape::kUnderline);
    terminal.Present(screen, CursorShape::kHidden);
    terminal.Restore();
    vt.Feed(pty.ReadWritten());
  }
  EXPECT_EQ(vt.RowText(1).substr(0, 45), std::string(19, ' ') + " Vellicor     By Ardenvale");
  EXPECT_EQ(vt.CursorRow(), 11);
  EXPECT_EQ(vt.CursorColumn(), 1);
  EXPECT_TRUE(vt.cursor_visible());
}

// Runs `child` in a forked process on the pty's slave side; the test process plays the user.
pid_t Fork(Pty& pty, const std::function<int(int)>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Some children are ended by abort or a segmentation fault on purpose; the limit keeps them
    // from leaving core files.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // A copy of the master left open in the child would keep the pty from hanging up when the test
    // closes its own.
    close(pty.master());
    // Leaves at once with the child's result as exit status; returning would let the child carry
    // on with the rest of the tests.
    std::_Exit(child(pty.slave()));
  }
  return pid;
}

// The child's part: the terminal in a process of its own, ended as main() ends it. Once the
// keyboard is gone, `ending` runs before the terminal is given back.
int WaitForKeysThenEndAfter(int fd, const std::function<void(UnixTerminal&)>& ending) {
  InstallSignalHandlers();
  int status = 0;
  {
    UnixTerminal terminal(fd, fd, {});
    terminal.Present(TitleScreen(), CursorShape::kHidden);
    while (true) {
      const auto key = terminal.ReadKey(true);
      if (!key) {
        if (ending) ending(terminal);
        break;
      }
      if (*key == "q") {
        status = 3;
        break;
      }
    }
    terminal.Restore();
  }
  if (const int signal = TerminatingSignal()) RaiseWithDefaultAction(signal);
  return status;
}

int WaitForKeysThenEnd(int fd) { return WaitForKeysThenEndAfter(fd, {}); }

// The child's orderly end: "q" typed, and the status it gives for it. A child that stops
// instead is told, not waited for.
void ExpectEndsOnQ(const Pty& pty, pid_t pid) {
  pty.Type("q");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

// The child's job stopped, the terminal given back as it was found.
void ExpectStoppedWithTheModesGivenBack(const Pty& pty, pid_t pid, const termios& before) {
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  ExpectModesAsBefore(pty, before);
}

TEST(UnixTerminalTest, TerminatingSignalsEndTheWaitAndTheTerminalIsGivenBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    const pid_t pid = Fork(pty, WaitForKeysThenEnd);
    pty.WaitFor("Ardenvale");
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    ExpectGivenBack(pty, before);
  }
}

// The terminal goes away with no signal at all (the window closed under a shell that passes
// no hang-up on): the keyboard is gone, and the run ends as a hang-up ends it.
TEST(UnixTerminalTest, ALostTerminalEndsTheRunAsAHangUp) {
  Pty pty;
  const pid_t pid = Fork(pty, [](int fd) {
    const int status = WaitForKeysThenEndAfter(fd, [](UnixTerminal& terminal) {
      // Gone for good: also a look without waiting finds no keyboard.
      if (terminal.ReadKey(false) != std::nullopt) std::_Exit(4);
    });
    return status;
  });
  pty.WaitFor("Ardenvale");
  pty.CloseMaster();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// Whether every signal sent to the process has been taken by it (none waits), or it is gone.
bool SignalsTaken(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool found = false;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    found = true;
    if (line.find_first_not_of("0\t ", line.find(':') + 1) != std::string::npos) return false;
  }
  return found || !status.is_open();
}

// Signals that come while the run ends: a hang-up after a hang-up is ignored, and so is the
// one terminate signal that a shell adds to the hang-up of a stopped job; any other ends the
// run at once. The child goes on to its orderly end only when the test types a key.
TEST(UnixTerminalTest, AHangUpAfterAHangUpIsIgnoredAndAnyOtherSignalEndsTheRunAtOnce) {
  struct Case {
    const char* what;
    std::vector<int> signals;
    bool orderly;  // the run reaches its own end, or the last signal ends it at once
    int ended_by;
  };
  const Case kCases[] = {
      {"hang-up twice", {SIGHUP, SIGHUP}, true, SIGHUP},
      {"hang-up three times", {SIGHUP, SIGHUP, SIGHUP}, true, SIGHUP},
      {"hang-up, then the shell's terminate signal", {SIGHUP, SIGTERM}, true, SIGHUP},
      {"the shell's terminate signal, then the hang-up", {SIGTERM, SIGHUP}, true, SIGHUP},
      {"hang-up, terminate, hang-up", {SIGHUP, SIGTERM, SIGHUP}, true, SIGHUP},
      {"hang-up, then an interrupt", {SIGHUP, SIGINT}, false, SIGINT},
      {"hang-up, then quit", {SIGHUP, SIGQUIT}, false, SIGQUIT},
      {"hang-up, terminate, terminate", {SIGHUP, SIGTERM, SIGTERM}, false, SIGTERM},
      {"terminate twice", {SIGTERM, SIGTERM}, false, SIGTERM},
      {"interrupt, then a hang-up", {SIGINT, SIGHUP}, false, SIGHUP},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    const pid_t pid = Fork(pty, [](int fd) {
      return WaitForKeysThenEndAfter(fd, [fd](UnixTerminal&) {
        const auto say = [fd](std::string_view text) {
          if (write(fd, text.data(), text.size()) < 0) std::_Exit(5);
        };
        say("ending");
        char key = 0;
        if (read(fd, &key, 1) != 1) std::_Exit(6);
        say("orderly");
      });
    });
    pty.WaitFor("Ardenvale");
    kill(pid, c.signals.front());
    ASSERT_NE(pty.WaitFor("ending").find("ending"), std::string::npos);
    for (std::size_t i = 1; i < c.signals.size(); ++i) {
      kill(pid, c.signals[i]);
      // One at a time, each taken before the next, as when they come apart.
      const auto end = Clock::now() + milliseconds(5000);
      while (!SignalsTaken(pid) && Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(1));
      }
    }
    if (c.orderly) pty.Type("k");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.ended_by);
    // Ended at once, the child has written all it ever will.
    const std::string shown = c.orderly ? pty.WaitFor("orderly") : pty.ReadWritten();
    EXPECT_EQ(shown.find("orderly") != std::string::npos, c.orderly);
    ExpectModesAsBefore(pty, before);
  }
}

TEST(UnixTerminalTest, FatalSignalsRestoreTheTerminalBeforeTheEnd) {
  struct Case {
    const char* what;
    std::function<void(pid_t)> hit;
  };
  const Case cases[] = {
      {"abort inside", [](pid_t pid) { kill(pid, SIGUSR1); }},
      {"segmentation fault sent from outside", [](pid_t pid) { kill(pid, SIGSEGV); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    const pid_t pid = Fork(pty, [](int fd) {
      std::signal(SIGUSR1, [](int) { std::abort(); });
      return WaitForKeysThenEnd(fd);
    });
    pty.WaitFor("Ardenvale");
    c.hit(pid);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectGivenBack(pty, before);
  }
}

TEST(UnixTerminalTest, ASmallWindowShowsTheNoticeAndTheScreenComesBack) {
  Pty pty;
  const pid_t pid = Fork(pty, WaitForKeysThenEnd);
  pty.WaitFor("Ardenvale");
  pty.ForgetOutput();
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 60;
  ioctl(pty.master(), TIOCSWINSZ, &small);
  kill(pid, SIGWINCH);
  // At 60 columns the window's own size goes on the second row.
  EXPECT_NE(pty.WaitFor("60x20.").find("needs a window of at least 80x25; this one is"),
            std::string::npos);
  pty.ForgetOutput();
  winsize fits{};
  fits.ws_row = kRows;
  fits.ws_col = kColumns;
  ioctl(pty.master(), TIOCSWINSZ, &fits);
  kill(pid, SIGWINCH);
  // The drawing after the change starts from a cleared window.
  testing::VirtualTerminal vt(kRows, kColumns);
  vt.Feed(pty.WaitFor("Ardenvale"));
  EXPECT_EQ(vt.RowText(1).substr(0, 45), std::string(19, ' ') + " Vellicor     By Ardenvale");
  ExpectEndsOnQ(pty, pid);
}

TEST(UnixTerminalTest, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  const pid_t pid = Fork(pty, [](int fd) {
    setpgid(0, 0);  // a process group with a parent, so that a stop is not dropped
    return WaitForKeysThenEnd(fd);
  });
  pty.WaitFor("Ardenvale");
  pty.ForgetOutput();
  kill(pid, SIGTSTP);
  ASSERT_NO_FATAL_FAILURE(ExpectStoppedWithTheModesGivenBack(pty, pid, before));
  pty.ForgetOutput();
  kill(pid, SIGCONT);
  EXPECT_NE(pty.WaitFor("Ardenvale").find("Vellicor"), std::string::npos);
  termios resumed{};
  ASSERT_EQ(tcgetattr(pty.slave(), &resumed), 0);
  EXPECT_FALSE(resumed.c_lflag & ICANON);
  ExpectEndsOnQ(pty, pid);
}

// Ctrl+Z is read as a byte: the keys before it are the program's, and those typed after it
// stay on the terminal for whoever reads it next; the job stops with the terminal's modes
// given back, and goes on reading keys after the continue.
TEST(UnixTerminalTest, CtrlZReadAsAKeyStopsTheJobAndLeavesWhatFollowsIt) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  const pid_t pid = Fork(pty, [](int fd) {
    setpgid(0, 0);  // a job of its own, whose parent in the session can continue it
    InstallSignalHandlers();
    UnixTerminal terminal(fd, fd, {});
    terminal.Present(TitleScreen(), CursorShape::kHidden);
    if (terminal.ReadKey(true) != "a" || terminal.ReadKey(true) != "b") return 1;
    return terminal.ReadKey(true) == "q" ? 3 : 1;
  });
  pty.WaitFor("Ardenvale");
  pty.Type(
      "ab\x1a"
      "cd");
  ASSERT_NO_FATAL_FAILURE(ExpectStoppedWithTheModesGivenBack(pty, pid, before));
  pollfd in{pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&in, 1, 2000), 1);
  char left[16];
  const ssize_t n = read(pty.slave(), left, sizeof left);
  EXPECT_EQ(std::string(left, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "cd");
  kill(pid, SIGCONT);
  ExpectEndsOnQ(pty, pid);
}

// In a session of its own nobody could continue the program: Ctrl+Z rings and the keys go on.
TEST(UnixTerminalTest, CtrlZWhereNoShellCouldContinueTheProgramRings) {
  Pty pty;
  const pid_t pid = Fork(pty, [](int fd) {
    setsid();
    InstallSignalHandlers();
    UnixTerminal terminal(fd, fd, {});
    terminal.Present(TitleScreen(), CursorShape::kHidden);
    return terminal.ReadKey(true) == "q" ? 3 : 1;
  });
  pty.WaitFor("Ardenvale");
  pty.ForgetOutput();
  pty.Type("\x1a");
  EXPECT_EQ(pty.WaitFor("\a"), "\a");
  ExpectEndsOnQ(pty, pid);
}

// The screen is taken by value, so the caller's model stays as it was and can serve as the picture
// before the change.
Screen WithLine(Screen screen, int row, const std::string& text) {
  screen.SetCursor(row, 1);
  for (char c : text) screen.WriterChar(static_cast<std::uint8_t>(c), 7);
  return screen;
}

// Whether the emulator shows every row of the model. (Drawn text has gaps where the window
// shows blanks already, so waits look for single words.)
void ExpectShows(const testing::VirtualTerminal& vt, const Screen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(vt.RowText(row), screen.RowText(row)) << "row " << row;
  }
}

// What a terminal makes of a resize is its own affair (rows shifted, text reflowed or lost),
// even when the window ends at its old size: the next drawing is a whole one.
TEST(UnixTerminalTest, AfterAResizeTheWholeScreenIsDrawnAgain) {
  const Screen before = WithLine(TitleScreen(), 3, " the QUIZ.TTF file is being converted");
  const Screen after = WithLine(before, 5, " the QUIZ.TTF file has been converted");
  Pty pty;
  const pid_t pid = Fork(pty, [&](int fd) {
    InstallSignalHandlers();
    UnixTerminal terminal(fd, fd, {});
    terminal.Present(before, CursorShape::kHidden);
    if (terminal.ReadKey(true) != "g") return 1;
    terminal.Present(after, CursorShape::kHidden);
    return terminal.ReadKey(true) == "q" ? 3 : 1;
  });
  testing::VirtualTerminal vt(kRows, kColumns);
  vt.Feed(pty.WaitFor("converted"));
  pty.ForgetOutput();
  // The window's picture moved down by a row, the top row one of the shell's old lines.
  vt.Feed("\x1b[1;1H\x1b[Lold line of the shell");
  winsize same{};
  same.ws_row = kRows;
  same.ws_col = kColumns;
  ioctl(pty.master(), TIOCSWINSZ, &same);
  kill(pid, SIGWINCH);
  // The resize is taken once the picture is drawn again; a key typed before could be read
  // ahead of it.
  pty.WaitFor("converted");
  pty.Type("g");
  vt.Feed(pty.WaitFor("been"));
  ExpectShows(vt, after);
  ExpectEndsOnQ(pty, pid);
}

// Another program had the terminal and left it in line mode with its own text on it: taking
// it back sets the keyboard's modes again and draws the whole screen.
TEST(UnixTerminalTest, TakingTheTerminalBackSetsItsModesAndDrawsItWhole) {
  Pty pty;
  testing::VirtualTerminal vt(kRows, kColumns);
  termios found{};
  ASSERT_EQ(tcgetattr(pty.slave(), &found), 0);
  UnixTerminal terminal(pty.slave(), pty.slave(), {});
  const Screen screen = WithLine(TitleScreen(), 3, " the QUIZ.TTF file is being converted");
  terminal.Present(screen, CursorShape::kHidden);
  vt.Feed(pty.WaitFor("converted"));
  pty.ForgetOutput();

  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &found), 0);
  // Goes to the emulator alone, so the terminal object has no way to notice that the window has
  // changed.
  vt.Feed("\x1b[2J\x1b[?25h\x1b[5;5Hwritten by the other program");
  terminal.TakeBack();
  termios taken{};
  ASSERT_EQ(tcgetattr(pty.slave(), &taken), 0);
  EXPECT_FALSE(taken.c_lflag & (ICANON | ECHO));
  // The same screen and cursor shape as last time: comparing with the previous drawing would find
  // nothing to send, so the match below depends on TakeBack having voided it.
  terminal.Present(screen, CursorShape::kHidden);
  vt.Feed(pty.WaitFor("converted"));
  ExpectShows(vt, screen);
  EXPECT_FALSE(vt.cursor_visible());
  terminal.Restore();
}

}  // namespace
}  // namespace vellicor

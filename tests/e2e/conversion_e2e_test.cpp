// Conversions on a real terminal while other things happen: another run in the same folder,
// a stop of the job, a resize, an archiver that meddles with the terminal, a window too
// small, a file-size limit.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/program_run.h"
#include "testing/session.h"
#include "tests/e2e/conversion_road.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using std::chrono::milliseconds;
using testing::ReadAll;

const std::string kUnzip = "/usr/bin/unzip";
const std::string kMenuLine = " 1 = create a new question and answer file";
const std::string kDeleteQuestion = " would you like to delete it now Y or N";
const std::string kLastQuestion = " press E to exit program or any other key to continue";
const std::string kExitQuestion = " do you realy want to exit the program Y or N";
const std::string kSmallNotice = "needs a window of at least 80x25";

// The one file a game file holds, as unzip gives it back; empty when it cannot.
std::string Unpacked(const testing::TempDir& folder, const std::string& game) {
  const Finished unpacked = RunProgram({kUnzip, "-p", folder.PathOf(game), "trivia.q&a"}, {});
  return unpacked.status == 0 ? unpacked.out : std::string();
}

void Resize(ProgramRun& run, int columns, int rows) {
  run.pane().Tmux(
      {"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Resizes the window through the sizes, each once the program has had the one before: it
// has taken the change of size and waits on.
void ResizeThrough(ProgramRun& run, const std::vector<std::pair<int, int>>& sizes) {
  const pid_t pid = run.Pid();
  ASSERT_GT(pid, 0);
  for (const std::pair<int, int>& columns_and_rows : sizes) {
    const auto [columns, rows] = columns_and_rows;
    const long call = SleepingCall(pid);
    Resize(run, columns, rows);
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    // The terminal's new size comes with the program's signal.
    ASSERT_TRUE(run.pane().WaitFor([&](const auto&) {
      return run.pane().TerminalSize() == columns_and_rows;
    })) << size;
    ASSERT_TRUE(WaitForSignalTaken(pid, SIGWINCH)) << size;
    ASSERT_TRUE(call < 0 || WaitForSleepIn(pid, call)) << size;
  }
}

const std::string kWaitingLine = " waiting for another run in this folder to finish converting";

bool ShowsItWaits(ProgramRun& run) {
  return run.pane().WaitFor([](const auto& rows) { return rows[24] == kWaitingLine; });
}

// Two runs' question files, each with a question of its own, so that a game file shows whose
// questions it holds.
const std::string kAQuestions = "t>A's quiz\r\nb>Ann\r\nq>A?\r\n1>y\r\n2>n\r\na>1\r\nc>\r\n";
const std::string kBQuestions = "t>B's quiz\r\nb>Bob\r\nq>B?\r\n1>y\r\n2>n\r\na>2\r\nc>\r\n";

// A.TTF and B.TTF in the folder with the held archiver; B waits at the picker while A's
// conversion has started its archiver.
void AConvertsWhileBIsAtThePicker(const testing::TempDir& folder, const HeldArchiver& archiver,
                                  ProgramRun& a, ProgramRun& b) {
  folder.Write("A.TTF", kAQuestions);
  folder.Write("B.TTF", kBQuestions);
  LayArchiver(folder, archiver.Script());
  b.Start();
  ASSERT_TRUE(ChooseToConvert(b, "")) << b.pane().Dump();
  a.Start();
  ASSERT_TRUE(ChooseToConvert(a, "1")) << a.pane().Dump();
  ASSERT_GT(archiver.WaitForStart(), 0) << a.pane().Dump();
}

// Ends a run at the success screen: the file kept, then the exit.
void KeepAndExit(ProgramRun& run) {
  ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();
  run.pane().Press("n");
  ASSERT_TRUE(run.pane().WaitForText(kLastQuestion)) << run.pane().Dump();
  run.pane().Press("e");
}

class ConversionEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (access(kUnzip.c_str(), X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  }
};

// A converts while B asks to convert and C starts, all in one folder: B and C wait for A's
// turn to end, so each game file holds its own questions and the third run starts whole.
TEST_F(ConversionEndToEndTest, RunsInOneFolderTakeTurnsAtConverting) {
  testing::TempDir folder;
  HeldArchiver archiver;
  ProgramRun b(folder);
  ProgramRun a(folder);
  ASSERT_NO_FATAL_FAILURE(AConvertsWhileBIsAtThePicker(folder, archiver, a, b));

  // B asks while A's archiver runs: it shows that it converts, and waits.
  b.pane().Type("2");
  b.pane().Press("Enter");
  ASSERT_TRUE(b.pane().WaitForText(" the B.TTF file is being converted")) << b.pane().Dump();
  ProgramRun c(folder);
  c.Start();
  ASSERT_TRUE(ShowsItWaits(b)) << b.pane().Dump();
  ASSERT_TRUE(ShowsItWaits(c)) << c.pane().Dump();
  EXPECT_FALSE(archiver.Started());
  ASSERT_EQ(folder.Read("trivia.q&a"), kAQuestions);
  EXPECT_FALSE(c.pane().WaitForText(kMenuLine, milliseconds(0))) << c.pane().Dump();
  EXPECT_FALSE(c.pane().WaitForText(" sorry but", milliseconds(0))) << c.pane().Dump();

  archiver.Release();
  ASSERT_TRUE(a.pane().WaitForText(kDeleteQuestion)) << a.pane().Dump();
  ASSERT_GT(archiver.WaitForStart(), 0) << b.pane().Dump();
  archiver.Release();
  ASSERT_TRUE(b.pane().WaitForText(kDeleteQuestion)) << b.pane().Dump();
  ASSERT_TRUE(c.pane().WaitForText(kMenuLine)) << c.pane().Dump();

  KeepAndExit(a);
  KeepAndExit(b);
  c.pane().Press("Escape");
  ASSERT_TRUE(c.pane().WaitForText(kExitQuestion)) << c.pane().Dump();
  c.pane().Press("y");
  for (ProgramRun* run : {&a, &b, &c}) EXPECT_EQ(run->WaitForEnd(), 0) << run->pane().Dump();

  EXPECT_EQ(Unpacked(folder, "A.TRV"), kAQuestions);
  EXPECT_EQ(Unpacked(folder, "B.TRV"), kBQuestions);
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"A.TRV", "A.TTF", "B.TRV", "B.TTF", "quorbelt.dat"}));
  EXPECT_EQ(folder.Read("quorbelt.dat"), archiver.Script());
}

// A run that waits for its turn still ends on a signal, with the terminal given back and
// nothing of the converting run's touched.
TEST_F(ConversionEndToEndTest, ARunWaitingForItsTurnEndsOnASignal) {
  ProgramRun converting;
  HeldArchiver archiver;
  ASSERT_GT(StartConversion(converting, archiver), 0) << converting.pane().Dump();
  ProgramRun waiting(converting.work());
  waiting.Start();
  const pid_t pid = waiting.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(ShowsItWaits(waiting)) << waiting.pane().Dump();
  EXPECT_FALSE(waiting.Ended()) << waiting.pane().Dump();
  kill(pid, SIGTERM);
  EXPECT_EQ(waiting.WaitForEnd(), 128 + SIGTERM) << waiting.pane().Dump();
  EXPECT_EQ(waiting.ModesAfter(), waiting.ModesBefore());
  EXPECT_TRUE(converting.work().Exists("zip.exe"));

  archiver.Release();
  KeepAndExit(converting);
  EXPECT_EQ(converting.WaitForEnd(), 0) << converting.pane().Dump();
  EXPECT_EQ(converting.work().Names(),
            (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

// The processor time a process has used, in clock ticks.
long Ticks(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  }
  return ticks;
}

// A run that waits for its turn says so on its bottom row, uses no processor time while it
// waits, and Esc then y ends it with the terminal given back and the converting run's names
// left as they are.
TEST_F(ConversionEndToEndTest, ARunWaitingForItsTurnSaysSoAndEndsOnEscThenY) {
  ProgramRun converting;
  HeldArchiver archiver;
  ASSERT_GT(StartConversion(converting, archiver), 0) << converting.pane().Dump();
  ProgramRun waiting(converting.work());
  waiting.Start();
  ASSERT_TRUE(ShowsItWaits(waiting)) << waiting.pane().Dump();
  const pid_t pid = waiting.Pid();
  ASSERT_GT(pid, 0);
  const long before = Ticks(pid);
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_LE(Ticks(pid) - before, 1) << "ticks while waiting for the folder";

  waiting.pane().Press("Escape");
  ASSERT_TRUE(waiting.pane().WaitForText(kExitQuestion)) << waiting.pane().Dump();
  waiting.pane().Press("y");
  EXPECT_EQ(waiting.WaitForEnd(), 0) << waiting.pane().Dump();
  EXPECT_EQ(waiting.ModesAfter(), waiting.ModesBefore());
  EXPECT_TRUE(converting.work().Exists("zip.exe"));
  EXPECT_TRUE(converting.work().Exists("trivia.q&a"));

  archiver.Release();
  KeepAndExit(converting);
  EXPECT_EQ(converting.WaitForEnd(), 0) << converting.pane().Dump();
  EXPECT_EQ(converting.work().Names(),
            (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

// The job stopped by the shell's stop signal while the archiver runs: the program stops (the
// archiver, apart from the job, goes on), the shell has its terminal back, and fg goes on with
// the conversion.
TEST_F(ConversionEndToEndTest, AStoppedJobStopsAndGoesOnWithFg) {
  ProgramRun run;
  HeldArchiver archiver;
  run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
  LayArchiver(run.work(), archiver.Script());
  run.StartAsJob();
  ASSERT_TRUE(ChooseToConvert(run, "1")) << run.pane().Dump();
  ASSERT_GT(archiver.WaitForStart(), 0) << run.pane().Dump();
  const pid_t pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(getpgid(pid), pid) << "the program leads its job";

  kill(-pid, SIGTSTP);
  archiver.Release();
  ASSERT_TRUE(WaitForState(pid, "T")) << run.pane().Dump();
  const std::string prompt = run.pane().prompt();
  ASSERT_TRUE(run.pane().WaitFor([&](const auto& rows) {
    for (const auto& row : rows) {
      if (row == prompt) return true;
    }
    return false;
  })) << run.pane().Dump();
  // The archiver, apart from the stopped job, writes the game file meanwhile.
  EXPECT_TRUE(WaitForFile(run.work().PathOf("QUIZ.TRV"))) << run.pane().Dump();

  run.pane().Type("fg");
  run.pane().Press("Enter");
  ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();
  EXPECT_EQ(run.pane().Screen()[2], " the QUIZ.TTF file is being converted") << run.pane().Dump();
  KeepAndExit(run);
  EXPECT_TRUE(WaitForState(pid, "")) << run.pane().Dump();
  EXPECT_EQ(Unpacked(run.work(), "QUIZ.TRV"), "t>A quiz\r\nb>Someone\r\n");
  EXPECT_EQ(run.work().Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

// Stops the job as the shell's job control does, sees the shell report it, and goes on with
// fg.
void StopAndFg(ProgramRun& run, pid_t job, pid_t pid, const std::function<void()>& while_stopped) {
  kill(-job, SIGTSTP);
  while_stopped();
  ASSERT_TRUE(WaitForState(pid, "T")) << run.pane().Dump();
  ASSERT_TRUE(run.pane().WaitForText("Stopped")) << run.pane().Dump();
  run.pane().Type("fg");
  run.pane().Press("Enter");
}

// A program whose job holds a launcher script too: the shell takes the terminal back as soon
// as the script stops, before the program has given it back. Each stop and fg works all the
// same, at a key prompt four times in a row and while the archiver runs, and after fg the
// whole screen is drawn again.
TEST_F(ConversionEndToEndTest, AJobBehindALauncherScriptStopsAndGoesOnWithFg) {
  {
    SCOPED_TRACE("at a key prompt");
    ProgramRun run;
    run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
    LayArchiver(run.work(), ReadAll(testing::ArchiverPath()));
    run.StartBehindScript();
    ASSERT_TRUE(run.pane().WaitForText(kMenuLine)) << run.pane().Dump();
    const std::vector<std::string> menu = run.pane().Screen();
    const pid_t job = run.ScriptPid();
    const pid_t pid = run.Pid();
    ASSERT_GT(job, 0);
    ASSERT_GT(pid, 0);
    for (int stop = 1; stop <= 4; ++stop) {
      SCOPED_TRACE(::testing::Message() << "stop " << stop);
      StopAndFg(run, job, pid, [] {});
      ASSERT_TRUE(run.pane().WaitFor([&](const auto& rows) { return rows == menu; }))
          << run.pane().Dump();
      // A run stopped again after fg takes no key.
      run.pane().Press("Escape");
      ASSERT_TRUE(run.pane().WaitForText(kExitQuestion)) << "stopped again after fg\n"
                                                         << run.pane().Dump();
      run.pane().Press("n");
      ASSERT_TRUE(run.pane().WaitFor([&](const auto& rows) { return rows == menu; }))
          << run.pane().Dump();
      EXPECT_NE(ProcessState(pid), "T") << "stopped again after fg\n" << run.pane().Dump();
    }
    run.pane().Press("Escape");
    ASSERT_TRUE(run.pane().WaitForText(kExitQuestion)) << run.pane().Dump();
    run.pane().Press("y");
    EXPECT_TRUE(run.pane().WaitForText("launcher done")) << run.pane().Dump();
  }
  // The archiver ends while the job is stopped, or only after fg: then the stop that the
  // program put off while it waited has been answered by the continue already.
  for (const bool ends_after_fg : {false, true}) {
    SCOPED_TRACE(ends_after_fg ? "while the archiver runs, which ends after fg"
                               : "while the archiver runs, which ends while stopped");
    ProgramRun run;
    HeldArchiver archiver;
    run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
    LayArchiver(run.work(), archiver.Script());
    run.StartBehindScript();
    ASSERT_TRUE(ChooseToConvert(run, "1")) << run.pane().Dump();
    ASSERT_GT(archiver.WaitForStart(), 0) << run.pane().Dump();
    const pid_t job = run.ScriptPid();
    const pid_t pid = run.Pid();
    ASSERT_GT(job, 0);
    ASSERT_GT(pid, 0);
    if (ends_after_fg) {
      // The program stops at once and gives the shell its terminal as it was (Enter ends the
      // shell's line); after fg the whole screen is back while the archiver still works.
      ASSERT_TRUE(run.pane().WaitForText(" the QUIZ.TTF file is being converted"))
          << run.pane().Dump();
      const std::vector<std::string> converting = run.pane().Screen();
      StopAndFg(run, job, pid, [] {});
      ASSERT_TRUE(run.pane().WaitFor([&](const auto& rows) { return rows == converting; }))
          << run.pane().Dump();
      archiver.Release();
    } else {
      StopAndFg(run, job, pid, [&] { archiver.Release(); });
    }
    ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();
    EXPECT_EQ(run.pane().Screen()[2], " the QUIZ.TTF file is being converted") << run.pane().Dump();
    // A run stopped again after fg takes neither key.
    KeepAndExit(run);
    EXPECT_NE(ProcessState(pid), "T") << "stopped again after fg\n" << run.pane().Dump();
    EXPECT_TRUE(run.pane().WaitForText("launcher done")) << run.pane().Dump();
    EXPECT_EQ(Unpacked(run.work(), "QUIZ.TRV"), "t>A quiz\r\nb>Someone\r\n");
    EXPECT_EQ(run.work().Names(),
              (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  }
}

// A convert interrupted while its archiver works ends once the file in hand is done: its game
// file whole, the names back in order, the next file not begun; then it ends by the signal.
TEST_F(ConversionEndToEndTest, AnInterruptedConvertEndsWhenTheFileInHandIsDone) {
  testing::TempDir folder;
  HeldArchiver archiver;
  folder.Write("A.TTF", kAQuestions);
  folder.Write("B.TTF", kAQuestions);
  LayArchiver(folder, archiver.Script());
  testing::ProgramRun convert(
      folder.path(), {testing::VellicorPath(VELLICOR_PROGRAM_PATH), "convert", "A.TTF", "B.TTF"});
  ASSERT_GT(archiver.WaitForStart(), 0);
  EXPECT_TRUE(SignalAndSeeItHeldBack(convert.Pid(), SIGINT)) << "not held while its archiver works";
  EXPECT_FALSE(convert.Finished()) << "ended while its archiver still worked";
  archiver.Release();
  const testing::ProgramResult result = convert.Wait();
  EXPECT_EQ(result.status, 128 + SIGINT) << result.err;
  EXPECT_EQ(result.out, "A.TTF: converted to A.TRV\n");
  EXPECT_EQ(Unpacked(folder, "A.TRV"), kAQuestions);
  EXPECT_FALSE(archiver.Started()) << "the next file was begun";
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"A.TRV", "A.TTF", "B.TTF", "quorbelt.dat"}));
}

// A converting run that dies while its archiver works keeps the folder until the archiver is
// done: the run that waits to convert never gets its file into the dead run's game file, and
// then puts the dead run's names in order and converts its own file whole.
TEST_F(ConversionEndToEndTest, ARunThatDiesWhileItsArchiverWorksKeepsTheFolderUntilItIsDone) {
  struct Case {
    const char* name;
    std::vector<int> signals;
  };
  const Case kCases[] = {
      {"killed", {SIGKILL}},
      {"terminated twice", {SIGTERM, SIGTERM}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir folder;
    HeldArchiver archiver;
    ProgramRun b(folder);
    ProgramRun a(folder);
    ASSERT_NO_FATAL_FAILURE(AConvertsWhileBIsAtThePicker(folder, archiver, a, b));
    const pid_t a_pid = a.Pid();
    ASSERT_GT(a_pid, 0);
    b.pane().Type("2");
    b.pane().Press("Enter");
    ASSERT_TRUE(b.pane().WaitForText(" the B.TTF file is being converted")) << b.pane().Dump();

    // B's helper that waits for the folder's lock: woken at once were the lock given up.
    ASSERT_TRUE(ShowsItWaits(b)) << b.pane().Dump();
    const pid_t b_pid = b.Pid();
    ASSERT_GT(b_pid, 0);
    const pid_t b_waiter = testing::WaitForChildSleepingIn(b_pid, SYS_flock);
    ASSERT_GT(b_waiter, 0) << b.pane().Dump();

    for (int signal : c.signals) EXPECT_TRUE(SignalAndSeeItTaken(a_pid, signal));
    EXPECT_EQ(a.WaitForEnd(), 128 + c.signals.front()) << a.pane().Dump();
    // A's end has given up all that A itself held: B still waits for the archiver's turn.
    EXPECT_EQ(SleepingCall(b_waiter), SYS_flock) << b.pane().Dump();
    EXPECT_FALSE(archiver.Started()) << b.pane().Dump();
    EXPECT_EQ(folder.Read("trivia.q&a"), kAQuestions) << b.pane().Dump();
    EXPECT_FALSE(b.Ended()) << b.pane().Dump();

    archiver.Release();
    ASSERT_GT(archiver.WaitForStart(), 0) << b.pane().Dump();
    EXPECT_EQ(Unpacked(folder, "A.TRV"), kAQuestions);
    EXPECT_EQ(folder.Read("trivia.q&a"), kBQuestions);
    archiver.Release();
    KeepAndExit(b);
    EXPECT_EQ(b.WaitForEnd(), 0) << b.pane().Dump();
    EXPECT_EQ(Unpacked(folder, "B.TRV"), kBQuestions);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"A.TRV", "A.TTF", "B.TRV", "B.TTF", "quorbelt.dat"}));
    EXPECT_EQ(folder.Read("quorbelt.dat"), archiver.Script());
  }
}

// A run killed while it converts, with nobody waiting, leaves the archiver under its working
// name: the next start gives it its stored name back and goes on to the menu, and converts.
TEST_F(ConversionEndToEndTest, AStartAfterARunKilledWhileConvertingPutsTheArchiverBack) {
  ProgramRun killed;
  HeldArchiver archiver;
  ASSERT_GT(StartConversion(killed, archiver), 0) << killed.pane().Dump();
  const pid_t pid = killed.Pid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  EXPECT_EQ(killed.WaitForEnd(), 128 + SIGKILL) << killed.pane().Dump();
  archiver.Release();

  const testing::TempDir& folder = killed.work();
  ProgramRun next(folder);
  next.Start();
  ASSERT_TRUE(next.pane().WaitForText(kMenuLine)) << next.pane().Dump();
  EXPECT_TRUE(folder.Exists("quorbelt.dat"));
  EXPECT_FALSE(folder.Exists("zip.exe"));
  ASSERT_TRUE(ChooseToConvert(next, "1")) << next.pane().Dump();
  ASSERT_TRUE(next.pane().WaitForText(" a QUIZ.TRV file already exists")) << next.pane().Dump();
  next.pane().Press("y");
  ASSERT_GT(archiver.WaitForStart(), 0) << next.pane().Dump();
  archiver.Release();
  KeepAndExit(next);
  EXPECT_EQ(next.WaitForEnd(), 0) << next.pane().Dump();
  EXPECT_EQ(Unpacked(folder, "QUIZ.TRV"), "t>A quiz\r\nb>Someone\r\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  EXPECT_EQ(folder.Read("quorbelt.dat"), archiver.Script());
}

// Whatever happens to the terminal while the archiver runs, the screens after it are those of
// a conversion that nothing disturbed, and a one-key answer needs no Enter.
TEST_F(ConversionEndToEndTest, WhatHappensToTheTerminalMeanwhileLeavesNoTrace) {
  struct Case {
    const char* name;
    // Shell lines the archiver runs first, given the pane's terminal device.
    std::string (*before_archiver)(const std::string& tty);
    void (*while_archiver_runs)(ProgramRun& run);
  };
  const Case kCases[] = {
      {"nothing", [](const std::string&) { return std::string(); }, [](ProgramRun&) {}},
      {"taller, then back", [](const std::string&) { return std::string(); },
       [](ProgramRun& run) {
         ResizeThrough(run, {{80, 30}, {80, 25}});
       }},
      {"one row shorter, then back", [](const std::string&) { return std::string(); },
       [](ProgramRun& run) {
         ResizeThrough(run, {{80, 24}, {80, 25}});
       }},
      {"smaller, larger, back", [](const std::string&) { return std::string(); },
       [](ProgramRun& run) {
         ResizeThrough(run, {{60, 20}, {100, 30}, {80, 25}});
       }},
      {"modes reset and text written by the archiver",
       [](const std::string& tty) {
         return "stty sane </dev/tty; printf 'noise on /dev/tty' >/dev/tty\n"
                "stty sane <'" +
                tty + "'; printf '\\033[2J\\033[5;5Hnoise on the terminal' >'" + tty + "'\n";
       },
       [](ProgramRun&) {}},
  };
  std::vector<std::string> undisturbed_success, undisturbed_last;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    // Lines the shell printed before, which a terminal may bring back on a resize.
    run.pane().Type("seq 1 60");
    run.pane().Press("Enter");
    ASSERT_TRUE(run.pane().WaitForText("60"));
    const std::string tty = run.pane().Tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty}"});
    HeldArchiver archiver(c.before_archiver(tty.substr(0, tty.find('\n'))));
    ASSERT_GT(StartConversion(run, archiver), 0) << run.pane().Dump();
    c.while_archiver_runs(run);
    archiver.Release();

    ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();
    // Whatever comes late is drawn before the program waits for the key.
    ASSERT_TRUE(run.WaitForKeysTaken()) << run.pane().Dump();
    const std::vector<std::string> success = run.pane().Screen();
    run.pane().Press("n");
    ASSERT_TRUE(run.pane().WaitForText(kLastQuestion, milliseconds(3000)))
        << "a one-key answer needs Enter\n"
        << run.pane().Dump();
    const std::vector<std::string> last = run.pane().Screen();
    run.pane().Press("e");
    EXPECT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());

    if (undisturbed_success.empty()) {
      undisturbed_success = success;
      undisturbed_last = last;
      EXPECT_EQ(success[2], " the QUIZ.TTF file is being converted");
    } else {
      EXPECT_EQ(success, undisturbed_success) << run.pane().Dump();
      EXPECT_EQ(last, undisturbed_last) << run.pane().Dump();
    }
  }
}

// A window too small to show the question shows only the notice: a key typed then answers
// nothing, and the question is asked again once the window fits.
TEST_F(ConversionEndToEndTest, AKeyInAWindowTooSmallAnswersNothing) {
  ProgramRun run;
  run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
  LayArchiver(run.work(), ReadAll(testing::ArchiverPath()));
  run.Start();
  ASSERT_TRUE(ChooseToConvert(run, "1")) << run.pane().Dump();
  ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();

  Resize(run, 60, 20);
  ASSERT_TRUE(run.pane().WaitForText(kSmallNotice)) << run.pane().Dump();
  run.pane().Press("y");
  ASSERT_TRUE(run.WaitForKeysTaken()) << run.pane().Dump();
  EXPECT_TRUE(run.work().Exists("QUIZ.TTF"));
  Resize(run, 80, 25);
  ASSERT_TRUE(run.pane().WaitForText(kDeleteQuestion)) << run.pane().Dump();
  EXPECT_TRUE(run.work().Exists("QUIZ.TTF"));
  EXPECT_FALSE(run.pane().WaitForText(" QUIZ.TTF file deleted", milliseconds(0)));

  KeepAndExit(run);
  EXPECT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
  EXPECT_EQ(run.work().Read("QUIZ.TTF"), "t>A quiz\r\nb>Someone\r\n");
}

// Under a file-size limit that the archive cannot fit: the failure screen, and nothing of the
// archiver's is left in the folder; an old game file that the answer y was to replace is
// still there as it was.
TEST_F(ConversionEndToEndTest, AnArchiveOverTheFileSizeLimitLeavesNothingBehind) {
  for (const bool old_game_file : {false, true}) {
    SCOPED_TRACE(old_game_file ? "over an old game file" : "a new game file");
    ProgramRun run;
    // 8 blocks of 512 bytes: the copy of 4000 bytes fits, their archive does not.
    run.pane().Type("ulimit -f 8");
    run.pane().Press("Enter");
    std::mt19937 bits(11);
    std::string scrambled(4000, '\0');
    for (char& byte : scrambled) byte = static_cast<char>(bits() & 0xFF);
    run.work().Write("QUIZ.TTF", scrambled);
    if (old_game_file) run.work().Write("QUIZ.TRV", "the older game file");
    LayArchiver(run.work(), ReadAll(testing::ArchiverPath()));
    run.Start();
    ASSERT_TRUE(ChooseToConvert(run, "1")) << run.pane().Dump();
    if (old_game_file) {
      ASSERT_TRUE(run.pane().WaitForText(" a QUIZ.TRV file already exists")) << run.pane().Dump();
      run.pane().Press("y");
    }
    ASSERT_TRUE(run.pane().WaitForText(" for some reason the QUIZ.TRV file did not get converted"))
        << run.pane().Dump();
    EXPECT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
    std::vector<std::string> names = {"QUIZ.TTF", "quorbelt.dat"};
    if (old_game_file) {
      names.insert(names.begin(), "QUIZ.TRV");
      EXPECT_EQ(run.work().Read("QUIZ.TRV"), "the older game file");
    }
    EXPECT_EQ(run.work().Names(), names);
    EXPECT_EQ(run.work().Read("QUIZ.TTF"), scrambled);
  }
}

}  // namespace
}  // namespace vellicor::e2e

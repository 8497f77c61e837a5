// The program's own keys on a real terminal, whatever its settings say, and the launchers it
// is started by: what it takes as keys, when it stops, and the terminal's modes it gives back.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/system_call_trace.h"
#include "testing/temp_dir.h"
#include "tests/e2e/conversion_road.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using std::chrono::milliseconds;

// The file name is typed on row 5 from column 1.
constexpr int kNameRow = 5;
// Ctrl+Y, code 25, typed into a line: its PC glyph.
const std::string kCtrlYGlyph = "\xe2\x86\x93";

class KeysEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The name line shows `text`, the cursor after its `length` characters.
bool NameLineIs(const TmuxPane& pane, const std::string& text, std::size_t length) {
  return pane.WaitFor([&](const auto& rows) {
    return rows[kNameRow - 1] == text &&
           pane.Cursor() == std::make_pair(kNameRow, static_cast<int>(length) + 1);
  });
}

bool NameLineIs(const TmuxPane& pane, const std::string& text) {
  return NameLineIs(pane, text, text.size());
}

bool ShowsRow(const TmuxPane& pane, const std::string& text) {
  return pane.WaitFor([&](const auto& rows) {
    for (const auto& row : rows) {
      if (row == text) return true;
    }
    return false;
  });
}

// Answers the break's key wait until the run has ended; keys that come during the short pause
// before the wait are dropped.
bool AnswerTheBreak(ProgramRun& run) {
  return run.pane().WaitForText("Hit any key to return to system") &&
         run.PressUntilEnd("x").has_value();
}

// Ctrl+Z stops the program, the shell says so, and the terminal's settings while it is
// stopped are those it had before the run.
void StopWithCtrlZ(ProgramRun& run, pid_t pid) {
  TmuxPane& pane = run.pane();
  testing::TempDir results;
  pane.Press("C-z");
  ASSERT_TRUE(WaitForState(pid, "T")) << pane.Dump();
  ASSERT_TRUE(pane.WaitForText("Stopped")) << pane.Dump();
  pane.Type("stty -a >'" + results.PathOf("stopped.new") + "'; mv '" +
            results.PathOf("stopped.new") + "' '" + results.PathOf("stopped") + "'");
  pane.Press("Enter");
  ASSERT_TRUE(WaitForFile(results.PathOf("stopped"))) << pane.Dump();
  EXPECT_EQ(results.Read("stopped"), run.ModesBefore());
}

// Whatever the terminal's settings make a signal key, at the program's line Ctrl+U clears it,
// Ctrl+Y is typed, Ctrl+Z stops the program (with the settings given back while it is
// stopped) and Ctrl+C breaks; after the run the terminal has its settings as they were.
TEST_F(KeysEndToEndTest, TheProgramsKeysHoldWhateverTheTerminalSaysAndItsSettingsComeBack) {
  struct Case {
    const char* setting;
    const char* shown;  // as stty -a shows it
  };
  for (const Case& c : {Case{"susp ^C", "susp = ^C;"}, Case{"susp ^U", "susp = ^U;"},
                        Case{"susp ^Y", "susp = ^Y;"}, Case{"-isig", "-isig icanon"}}) {
    SCOPED_TRACE(c.setting);
    ProgramRun run;
    TmuxPane& pane = run.pane();
    pane.Type(std::string("stty ") + c.setting);
    pane.Press("Enter");
    run.work().Write("quorbelt.dat", "stand-in");
    run.Start();
    ASSERT_TRUE(pane.WaitForText(kNamePrompt)) << pane.Dump();
    ASSERT_NE(run.ModesBefore().find(c.shown), std::string::npos) << run.ModesBefore();

    pane.Type("ab");
    ASSERT_TRUE(NameLineIs(pane, "ab")) << pane.Dump();
    pane.Press("C-u");
    ASSERT_TRUE(NameLineIs(pane, "")) << pane.Dump();
    pane.Type("cd");
    pane.Press("C-y");
    ASSERT_TRUE(NameLineIs(pane, "cd" + kCtrlYGlyph, 3)) << pane.Dump();

    const pid_t pid = run.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_NO_FATAL_FAILURE(StopWithCtrlZ(run, pid));
    pane.Type("fg");
    pane.Press("Enter");
    ASSERT_TRUE(NameLineIs(pane, "cd" + kCtrlYGlyph, 3)) << pane.Dump();

    pane.Press("C-c");
    ASSERT_TRUE(pane.WaitForText("cd" + kCtrlYGlyph + "*Break*")) << pane.Dump();
    ASSERT_TRUE(AnswerTheBreak(run)) << pane.Dump();
    EXPECT_EQ(run.WaitForEnd(), 0) << pane.Dump();
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  }
}

// While the archiver runs the program reads no keys: the terminal's suspend key, set to Ctrl+Z
// whatever the user's settings name, stops it then, with those settings given back, and fg
// goes on with the conversion.
TEST_F(KeysEndToEndTest, CtrlZWhileTheArchiverRunsStopsTheProgramWhateverTheSuspendKeyWas) {
  ProgramRun run;
  TmuxPane& pane = run.pane();
  HeldArchiver archiver;
  pane.Type("stty susp ^Y");
  pane.Press("Enter");
  ASSERT_GT(StartConversion(run, archiver), 0) << pane.Dump();
  ASSERT_TRUE(pane.WaitForText(" the QUIZ.TTF file is being converted")) << pane.Dump();
  const pid_t pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_NO_FATAL_FAILURE(StopWithCtrlZ(run, pid));
  EXPECT_NE(run.ModesBefore().find("susp = ^Y;"), std::string::npos) << run.ModesBefore();
  archiver.Release();
  pane.Type("fg");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitForText(" would you like to delete it now Y or N")) << pane.Dump();
  pane.Press("n");
  ASSERT_TRUE(pane.WaitForText(" press E to exit program or any other key to continue"))
      << pane.Dump();
  pane.Press("e");
  EXPECT_EQ(run.WaitForEnd(), 0) << pane.Dump();
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  EXPECT_TRUE(run.work().Exists("QUIZ.TRV"));
}

// Keys typed just before Ctrl+Z, with a shell command after it, all in one write: the keys
// before it are the program's, there after fg; the command is the shell's, which runs it.
TEST_F(KeysEndToEndTest, KeysTypedJustBeforeCtrlZAreTheProgramsAndTheRestIsTheShells) {
  ProgramRun run;
  TmuxPane& pane = run.pane();
  run.work().Write("quorbelt.dat", "stand-in");
  run.Start();
  ASSERT_TRUE(pane.WaitForText(kNamePrompt)) << pane.Dump();
  std::vector<std::string> keys = {"send-keys", "-t", "e2e", "-H", "61", "62", "63", "1a"};
  // The terminal keeps what was typed ahead as the program's modes took it in, so the command
  // ends with the line feed that ends a line for any shell (a CR would stay a CR).
  for (const char c : std::string("echo shell-ran-it\n")) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    keys.emplace_back(hex);
  }
  pane.Tmux(keys);
  const pid_t pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForState(pid, "T")) << pane.Dump();
  // Not echoed, the command was typed while the program had the terminal: its output stands
  // after the prompt.
  EXPECT_TRUE(ShowsRow(pane, pane.prompt() + " shell-ran-it")) << pane.Dump();
  for (const std::string& row : pane.Screen()) {
    EXPECT_EQ(row.find("abcecho"), std::string::npos) << pane.Dump();
  }
  pane.Type("fg");
  pane.Press("Enter");
  EXPECT_TRUE(NameLineIs(pane, "abc")) << pane.Dump();
  kill(pid, SIGTERM);
  EXPECT_EQ(run.WaitForEnd(), 128 + SIGTERM) << pane.Dump();
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

// Started where it cannot have the terminal as its own, the program says so on the terminal
// and ends before it touches it: in a session of its own (setsid), whose keys the shell still
// reads; with its keyboard and screen taken away (nohup), which writes standard error into a
// file.
TEST_F(KeysEndToEndTest, ALauncherThatCannotGiveTheTerminalIsToldOnIt) {
  struct Case {
    std::vector<std::string> launcher;
    std::string said;
  };
  const Case kCases[] = {
      {{"setsid", "-w"},
       "vellicor: needs a terminal of its own, and this one belongs to another session"},
      {{"nohup"}, "vellicor: needs a terminal for keyboard and screen"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.launcher[0]);
    ProgramRun run;
    run.work().Write("quorbelt.dat", "stand-in");
    run.Start({}, c.launcher);
    EXPECT_EQ(run.WaitForEnd(), 1) << run.pane().Dump();
    EXPECT_TRUE(ShowsRow(run.pane(), c.said)) << run.pane().Dump();
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  }
}

// Under a session recorder's -c the program leads a process group that no shell continues:
// Ctrl+Z cannot stop it, so it rings and the run goes on with the terminal as it was.
TEST_F(KeysEndToEndTest, WhereNoShellCouldContinueItCtrlZRingsAndTheRunGoesOn) {
  ProgramRun run;
  TmuxPane& pane = run.pane();
  run.work().Write("quorbelt.dat", "stand-in");
  run.Start({}, {"script", "-q", "-e", "/dev/null", "-c"});
  ASSERT_TRUE(pane.WaitForText(kNamePrompt)) << pane.Dump();
  pane.Type("ab");
  ASSERT_TRUE(NameLineIs(pane, "ab")) << pane.Dump();
  testing::TempDir record;
  const std::string sent = record.PathOf("sent");
  pane.Tmux({"pipe-pane", "-t", "e2e", "-O", "cat > '" + sent + "'"});
  pane.Press("C-z");
  pane.Type("c");
  ASSERT_TRUE(NameLineIs(pane, "abc")) << pane.Dump();
  pane.Tmux({"pipe-pane", "-t", "e2e"});
  // Between the two keys: the bell, and no drawing of the screen anew.
  EXPECT_EQ(testing::ReadAll(sent), "\ac");
  pane.Press("C-c");
  ASSERT_TRUE(AnswerTheBreak(run)) << pane.Dump();
  EXPECT_EQ(run.WaitForEnd(), 0) << pane.Dump();
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
}

// A typed key costs its read, which is the wait for it, and what is drawn: no look at the
// keyboard besides.
TEST_F(KeysEndToEndTest, EachTypedKeyCostsOneWait) {
  ProgramRun run;
  TmuxPane& pane = run.pane();
  testing::TempDir traced;
  const std::string trace = traced.PathOf("trace");
  run.work().Write("quorbelt.dat", "stand-in");
  run.Start({}, testing::TracingCommand(trace, "poll,ppoll,select,pselect6,epoll_wait,read"));
  ASSERT_TRUE(pane.WaitForText(kNamePrompt, milliseconds(20000))) << pane.Dump();
  const std::string typed = "quizzes";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    pane.Type(typed.substr(i, 1));
    ASSERT_TRUE(NameLineIs(pane, typed.substr(0, i + 1))) << pane.Dump();
  }
  pane.Press("C-c");
  ASSERT_TRUE(AnswerTheBreak(run)) << pane.Dump();

  const std::vector<testing::SystemCall> calls = testing::ReadSystemCalls(trace);
  const auto is_key = [](const testing::SystemCall& call, char key) {
    return call.name == "read" && call.Descriptor() == 0 && call.result == "1" &&
           call.Names(std::string("\"") + key + "\"");
  };
  std::size_t at = testing::FindCall(calls, 0, [&](const auto& call) { return is_key(call, 'q'); });
  ASSERT_LT(at, calls.size());
  for (std::size_t i = 1; i < typed.size(); ++i) {
    SCOPED_TRACE(typed.substr(i, 1));
    const std::size_t next =
        testing::FindCall(calls, at + 1, [&](const auto& call) { return is_key(call, typed[i]); });
    ASSERT_LT(next, calls.size());
    std::vector<std::string> others;
    for (std::size_t k = at + 1; k < next; ++k) {
      others.push_back(calls[k].name + "(" + calls[k].arguments + ") = " + calls[k].result);
    }
    EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
    at = next;
  }
}

}  // namespace
}  // namespace vellicor::e2e

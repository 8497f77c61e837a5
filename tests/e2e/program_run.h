#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/sleeping_call.h"
#include "testing/temp_dir.h"
#include "tests/e2e/tmux_pane.h"

namespace vellicor::e2e {

// The prompts of the new-file dialogue, the question entry and the review, as the screen
// shows them.
inline constexpr const char* kNamePrompt = " no more than 8 letters please";
inline constexpr const char* kTitlePrompt =
    " Enter the title for the trivia file no more than 78 characters please";
inline constexpr const char* kAuthorPrompt = " Enter your name no more than 78 characters please";
inline constexpr const char* kQuestionPrompt = " press enter on a blank line to end question";
inline constexpr const char* kAnswersPrompt =
    " press enter on a blank line to end entering answers";
inline constexpr const char* kNumberPrompt = " enter the number of the correct answer";
inline constexpr const char* kNumberConfirmation = " is this correct Y or N";
inline constexpr const char* kCommentsPrompt =
    " press enter on a blank line to finish entering comment lines";
inline constexpr const char* kReviewPrompt = " press any key to continue when you have finished";
inline constexpr const char* kSavePrompt = " if you don't it will be deleted";
inline constexpr const char* kMenuPrompt = " press the letter of your choice";

// What the user does at one screen: wait until `prompt` shows, type each line followed by
// Enter, then press `key` (a tmux key name) when there is one. A key prompt drops keys typed
// before it, so its key goes only once its text is on the screen.
struct Reply {
  std::string prompt;
  std::vector<std::string> lines;
  std::string key;
};

// Whether each typed line must show on the screen before its Enter goes.
enum class Echo { kNotAwaited, kAwaited };

// One run of the built program from the pane's shell, in a fresh directory of its own. The
// shell records the terminal's modes (stty -a) before and after the run, the program's process
// id and its exit status.
class ProgramRun {
 public:
  ProgramRun();
  // A run in the folder of another, from a pane of its own.
  explicit ProgramRun(const testing::TempDir& folder);

  const testing::TempDir& work() const { return work_; }
  TmuxPane& pane() { return pane_; }

  // Starts the program; each "NAME=value" of `environment` is set for it, each bare "NAME"
  // taken away. With `under`, the program is run by that command (a tracer), its path the
  // command's last argument.
  void Start(const std::vector<std::string>& environment = {},
             const std::vector<std::string>& under = {});
  // Started by the pane's shell as a job of its own, as a user starts it: its stop and
  // continue are the shell's job control. No modes or exit status are recorded.
  void StartAsJob();
  // Started by a launcher script, as a job of the pane's shell: the script runs the program,
  // waits for it and then writes "launcher done". The script leads the job.
  void StartBehindScript();
  // The launcher script's process id, the job's process group; -1 when it is not known in time.
  pid_t ScriptPid() const;
  // Plays one reply; false when its prompt (or an awaited line) did not show in time.
  bool Play(const Reply& reply, Echo echo = Echo::kNotAwaited);
  // The program's process id; -1 when it is not known in time.
  pid_t Pid() const;
  // The exit status as the shell reports it (128 + n after signal n); none on time-out.
  std::optional<int> WaitForEnd(
      std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;
  // Presses `key` at the last prompt of a run until the run ends; its exit status, none on
  // time-out. A prompt drops what was typed before it waits, as it must, and the prompt's
  // text shows a moment before that: a key sent on sight of it may be dropped, and under a
  // slow console (wine's) now and then is. A key taken ends the run, so none is taken twice.
  std::optional<int> PressUntilEnd(const std::string& key);
  bool Ended() const;
  // Waits until the program has read every key typed so far and is back at its wait for the
  // next: the pane's terminal holds no unread input and the program sleeps in a read. So a
  // key that it must not act on has been seen and passed over. The Unix program's only: for
  // the Windows one, wine's console reads the terminal.
  bool WaitForKeysTaken();
  std::string ModesBefore() const { return results_.Read("before"); }
  std::string ModesAfter() const { return results_.Read("after"); }

 private:
  std::unique_ptr<testing::TempDir> own_work_;
  const testing::TempDir& work_;
  testing::TempDir results_;
  testing::TempDir sockets_;
  TmuxPane pane_;
};

// The state letter of a process ("T" when stopped); empty when it is gone.
std::string ProcessState(pid_t pid);
// Polls the process's state until it is `state` or the time is up; false on time-out.
bool WaitForState(pid_t pid, const std::string& state);
using testing::SleepingCall;
using testing::WaitForSleepIn;
// Sends `signal` to a process that sleeps (in a wait for a child, a key, a lock), waits until
// the process has taken it and then until it sleeps again in the call it slept in before: it
// has handled the signal and waits on. False when it does not (it ended, or never slept).
bool SignalAndSeeItWaitOn(pid_t pid, int signal);
// Sends `signal` to a process that blocks it, and sees the process alive with the signal
// pending: held back, not lost.
bool SignalAndSeeItHeldBack(pid_t pid, int signal);
// Waits until the process has taken `signal`, sent to it already (it is no longer pending),
// or is gone: a second signal sent after that is not merged with the first.
bool WaitForSignalTaken(pid_t pid, int signal);
// Sends `signal`, then as WaitForSignalTaken.
bool SignalAndSeeItTaken(pid_t pid, int signal);
// Polls until the process has ended (gone, or a zombie); false when it has not in time.
bool WaitForGone(pid_t pid);

}  // namespace vellicor::e2e

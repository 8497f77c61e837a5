#include "tests/e2e/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/program_run.h"

namespace vellicor::e2e {

namespace {

// The built program, or the command that VELLICOR_PROGRAM names (the Windows build's program
// under wine, in the same sessions).
std::string ProgramPath() {
  const char* other = std::getenv("VELLICOR_PROGRAM");
  return other != nullptr && *other != '\0' ? other : VELLICOR_PROGRAM_PATH;
}

// A line longer than its row goes on at the start of the next one; its first 78 characters
// fit on the row it is typed on from the column of any field. Trailing blanks do not show.
std::string ShownOnItsRow(const std::string& line) {
  std::string shown = line.substr(0, 78);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

// The process of the built program: `pid` itself, or below it where a tracer or a recorder
// runs it; -1 when there is none.
pid_t TheProgramBelow(pid_t pid) {
  std::error_code error;
  const auto program = std::filesystem::canonical(VELLICOR_PROGRAM_PATH, error);
  std::vector<pid_t> todo = {pid};
  while (!todo.empty() && pid > 0) {
    const pid_t next = todo.back();
    todo.pop_back();
    const std::string proc = "/proc/" + std::to_string(next);
    if (std::filesystem::read_symlink(proc + "/exe", error) == program) return next;
    std::stringstream children(
        testing::ReadAll(proc + "/task/" + std::to_string(next) + "/children"));
    for (pid_t child = 0; children >> child;) todo.push_back(child);
  }
  return -1;
}

}  // namespace

ProgramRun::ProgramRun()
    : own_work_(std::make_unique<testing::TempDir>()),
      work_(*own_work_),
      pane_(work_.path(), sockets_.path()) {}

ProgramRun::ProgramRun(const testing::TempDir& folder)
    : work_(folder), pane_(work_.path(), sockets_.path()) {}

// Through a script, so that the shell goes on after the program whatever ended it (an
// interactive shell drops the rest of a command line after an interrupted program). The
// status file appears only once the modes after the run are written. The script outlives a
// closed window (its hang-up trapped, which the program does not inherit), so that the
// status of a run whose terminal went away is known too.
void ProgramRun::Start(const std::vector<std::string>& environment,
                       const std::vector<std::string>& under) {
  std::string setup;
  for (const std::string& variable : environment) {
    setup += (variable.find('=') == std::string::npos ? "unset '" : "export '") + variable + "'\n";
  }
  std::string command;
  for (const std::string& word : under) command += " '" + word + "'";
  command += " '" + ProgramPath() + "'";
  results_.Write("run.sh", "trap : HUP\n" + setup + "O='" + results_.path() +
                               "'\n"
                               "stty -a >\"$O/before\"\n"
                               "sh -c 'echo $$ >\"$1/pid\"; shift; exec \"$@\"' sh \"$O\"" +
                               command +
                               "\n"
                               "echo $? >\"$O/status.new\"\n"
                               "stty -a >\"$O/after\"\n"
                               "mv \"$O/status.new\" \"$O/status\"\n");
  pane_.Type("sh '" + results_.PathOf("run.sh") + "'");
  pane_.Press("Enter");
}

void ProgramRun::StartAsJob() {
  pane_.Type("sh -c 'echo $$ >\"$1/pid\"; exec \"$2\"' sh '" + results_.path() + "' '" +
             std::string(VELLICOR_PROGRAM_PATH) + "'");
  pane_.Press("Enter");
}

void ProgramRun::StartBehindScript() {
  results_.Write("launcher.sh", "echo $$ >'" + results_.PathOf("script") +
                                    "'\n"
                                    "sh -c 'echo $$ >\"$1/pid\"; exec \"$2\"' sh '" +
                                    results_.path() + "' '" + ProgramPath() +
                                    "'\n"
                                    "echo launcher done\n");
  pane_.Type("sh '" + results_.PathOf("launcher.sh") + "'");
  pane_.Press("Enter");
}

pid_t ProgramRun::ScriptPid() const {
  if (!WaitForFile(results_.PathOf("script"))) return -1;
  return static_cast<pid_t>(std::atoi(results_.Read("script").c_str()));
}

bool ProgramRun::Play(const Reply& reply, Echo echo) {
  if (!pane_.WaitForText(reply.prompt)) return false;
  for (const std::string& line : reply.lines) {
    if (!line.empty()) {
      pane_.Type(line);
      if (echo == Echo::kAwaited && !pane_.WaitForText(ShownOnItsRow(line))) return false;
    }
    pane_.Press("Enter");
  }
  if (!reply.key.empty()) pane_.Press(reply.key);
  return true;
}

pid_t ProgramRun::Pid() const {
  if (!WaitForFile(results_.PathOf("pid"))) return -1;
  return static_cast<pid_t>(std::atoi(results_.Read("pid").c_str()));
}

std::optional<int> ProgramRun::WaitForEnd(std::chrono::milliseconds limit) const {
  if (!WaitForFile(results_.PathOf("status"), limit)) return std::nullopt;
  return std::atoi(results_.Read("status").c_str());
}

std::optional<int> ProgramRun::PressUntilEnd(const std::string& key) {
  // The Unix program sleeps in a read of the terminal only at its wait for a key, past any
  // pause and the dropping of keys typed before: a key pressed then is taken.
  const pid_t pid = testing::RunsTheWindowsProgram() ? -1 : TheProgramBelow(Pid());
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (pid > 0) WaitForSleepIn(pid, SYS_read);
    pane_.Press(key);
    if (auto status = WaitForEnd(std::chrono::milliseconds(3000))) return status;
  }
  return std::nullopt;
}

bool ProgramRun::Ended() const { return results_.Exists("status"); }

bool ProgramRun::WaitForKeysTaken() {
  const pid_t pid = Pid();
  const int fd = open(pane_.Tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (pid <= 0 || fd < 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  // tmux writes what send-keys gave it on its next turn: a round trip through it comes after.
  pane_.Tmux({"display-message", "-p", "-t", "e2e", "#{pane_pid}"});
  bool taken = false;
  for (int i = 0; i < 500 && !taken; ++i) {
    int unread = -1;
    taken = ioctl(fd, FIONREAD, &unread) == 0 && unread == 0 && SleepingCall(pid) == SYS_read;
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(fd);
  return taken;
}

std::string ProcessState(pid_t pid) {
  const std::string stat = testing::ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? "" : stat.substr(end + 2, 1);
}

bool WaitForState(pid_t pid, const std::string& state) {
  for (int i = 0; i < 500; ++i) {
    if (ProcessState(pid) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

namespace {

// Whether `signal` is in one of the process's sets of signals whose lines begin so.
bool SignalIn(pid_t pid, int signal, std::initializer_list<std::string_view> sets) {
  std::stringstream status(testing::ReadAll("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    for (std::string_view set : sets) {
      if (!line.starts_with(set)) continue;
      const unsigned long long bits = std::strtoull(line.c_str() + set.size(), nullptr, 16);
      if ((bits >> (signal - 1) & 1U) != 0) return true;
    }
  }
  return false;
}

bool SignalPending(pid_t pid, int signal) { return SignalIn(pid, signal, {"SigPnd:", "ShdPnd:"}); }

bool Gone(pid_t pid) {
  const std::string state = ProcessState(pid);
  return state.empty() || state == "Z";
}

}  // namespace

bool WaitForGone(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    if (Gone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool SignalAndSeeItHeldBack(pid_t pid, int signal) {
  return kill(pid, signal) == 0 && !Gone(pid) && SignalPending(pid, signal) &&
         SignalIn(pid, signal, {"SigBlk:"});
}

bool SignalAndSeeItTaken(pid_t pid, int signal) {
  return kill(pid, signal) == 0 && WaitForSignalTaken(pid, signal);
}

bool WaitForSignalTaken(pid_t pid, int signal) {
  for (int i = 0; i < 500; ++i) {
    if (Gone(pid) || !SignalPending(pid, signal)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool SignalAndSeeItWaitOn(pid_t pid, int signal) {
  long call = -1;
  for (int i = 0; i < 500 && call < 0; ++i) {
    call = SleepingCall(pid);
    if (call < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Taken, the signal woke the process: it sleeps in that call again only once it has
  // handled the signal.
  return call >= 0 && SignalAndSeeItTaken(pid, signal) && !Gone(pid) && WaitForSleepIn(pid, call);
}

}  // namespace vellicor::e2e

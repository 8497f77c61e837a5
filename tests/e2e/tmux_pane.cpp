/*
 * Runs tmux as a child process to give a test a real 80 by 25 terminal, and reads back what stands
 * on it. Every action on the pane is one short tmux client run through RunProgram, joined to the
 * same server by the pane's environment and socket name. The screen itself lives in that server,
 * so even const methods can change what the next look shows. Waiting is done by looking again
 * until a condition holds or a limit passes.
 */
#include "tests/e2e/tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vellicor::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings' storage, so the vector passed in must outlive the spawn and
// stay unchanged until then. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Reads both pipes to their end at once, so that neither can fill up and stall the program.
void ReadBoth(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a real error finishes this pipe, while an interrupted read leaves it for
        // the next round. A descriptor of -1 makes poll pass over the entry, so the other pipe can
        // still be drained.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry means the current directory: ":/usr/bin" tries "./tmux" first.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace

// The program is named by argv[0] as a path, since posix_spawn does not search PATH. The status is
// the raw one from waitpid: 0 is a clean exit, but exit code 3 comes back as 768.
Finished RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& stdin_path) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(in_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_path.empty()) {
    // The write end is closed below and nothing is written, so the program meets end of file on
    // its first read instead of waiting for input.
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_path.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  pid_t pid = -1;
  auto args = Pointers(argv);
  auto environment = Pointers(env);
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copies of the write ends must go before ReadBoth, which would otherwise never see
  // end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  close(in_pipe[1]);
  Finished result;
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  ReadBoth(out_pipe[0], err_pipe[0], result.out, result.err);
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

bool TmuxAvailable() { return !FindOnPath("tmux").empty(); }

TmuxPane::TmuxPane(const std::string& dir, const std::string& socket_dir) {
  // A clean environment: the pane's shell and the program see only this.
  env_ = {"PATH=/usr/local/bin:/usr/bin:/bin",
          "HOME=" + dir,
          "TMUX_TMPDIR=" + socket_dir,
          "LC_ALL=C.UTF-8",
          "PS1=$ ",
          "TERM=xterm-256color"};
  // The process id keeps test processes apart, but panes of one process share this name and are
  // told apart only by socket_dir.
  socket_ = "e2e" + std::to_string(getpid());
  const std::string config = socket_dir + "/tmux.conf";
  {
    const std::string text =
        "set -g status off\n"
        "set -g default-terminal screen\n"
        "set -g escape-time 0\n";
    const int fd = open(config.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot write " + config);
    close(fd);
  }
  Tmux({"-f", config, "new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", dir,
        "/bin/sh", ";",
        // Set once the session exists: tmux 3.3 fails when it comes before.
        "set", "-g", "window-size", "manual"});
  if (!WaitFor([](const auto& rows) { return !rows[0].empty(); }))
    throw std::runtime_error("the shell in the pane did not start:\n" + Dump());
  prompt_ = Screen()[0];
}

TmuxPane::~TmuxPane() { Tmux({"kill-server"}); }

// Only standard output is returned, so a failed command looks like an empty answer: Screen then
// gives 25 empty rows and Cursor gives {0, 0}, which is no real position.
std::string TmuxPane::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {FindOnPath("tmux"), "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, env_).out;
}

// With -l the text goes as typed characters, so "Space" is five letters here but one key in Press.
void TmuxPane::Type(const std::string& text) const { Tmux({"send-keys", "-t", "e2e", "-l", text}); }

void TmuxPane::Press(const std::string& key) const { Tmux({"send-keys", "-t", "e2e", key}); }

std::vector<std::string> TmuxPane::Screen() const {
  std::vector<std::string> rows;
  std::stringstream text(Tmux({"capture-pane", "-p", "-t", "e2e"}));
  std::string row;
  while (std::getline(text, row)) {
    // On a blank row the search gives npos, and adding 1 wraps to 0, which erases the whole row.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  rows.resize(25);
  return rows;
}

std::pair<int, int> TmuxPane::Cursor() const {
  std::stringstream text(Tmux({"display-message", "-p", "-t", "e2e", "#{cursor_y} #{cursor_x}"}));
  int row = -1, column = -1;
  text >> row >> column;
  return {row + 1, column + 1};
}

std::string TmuxPane::Tty() const {
  std::string tty = Tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty}"});
  tty.erase(tty.find_last_not_of('\n') + 1);
  return tty;
}

// Gives columns before rows, the reverse of Cursor, and {-1, -1} when the terminal cannot be
// opened or asked.
std::pair<int, int> TmuxPane::TerminalSize() const {
  const int fd = open(Tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  winsize size{};
  const bool read = fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0;
  if (fd >= 0) close(fd);
  return read ? std::make_pair(int{size.ws_col}, int{size.ws_row}) : std::make_pair(-1, -1);
}

// Looks at least once, even with a limit of zero. A screen that comes and goes between two looks
// is missed.
bool TmuxPane::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                       std::chrono::milliseconds limit) const {
  const auto end = Clock::now() + limit;
  while (true) {
    if (ready(Screen())) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The text must lie within one row; text wrapped onto the next is not found.
bool TmuxPane::WaitForText(const std::string& text, std::chrono::milliseconds limit) const {
  return WaitFor(
      [&](const auto& rows) {
        for (const auto& row : rows) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      limit);
}

std::string TmuxPane::Dump() const {
  std::string out;
  int n = 0;
  for (const auto& row : Screen()) {
    ++n;
    if (n < 10) out += ' ';
    out.append(std::to_string(n)).append("|").append(row).append("\n");
  }
  return out;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  struct stat st;
  while (stat(path.c_str(), &st) != 0) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace vellicor::e2e

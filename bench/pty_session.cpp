/*
 * Runs a program on a pseudo-terminal and keeps its screen in libvterm. ReadOnce is where output
 * comes in: it reads the master side, counts the bytes, feeds them to the emulator and types back
 * any answers. WaitUntil, Settle, Expect and WaitForExit all drive it, so the screen and the byte
 * count stand still between calls to them. Row, Shows and the cursor methods only look at what has
 * been fed so far.
 */
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <stdexcept>

#include "console/codepage437.h"
#include "console/screen.h"

namespace vellicor::bench {

PtySession::PtySession(const std::string& program, const std::string& directory)
    : PtySession(std::vector<std::string>{program}, directory) {}

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers lead into argv's own strings, so these must live until execv has taken them; the
  // null pointer added after them ends the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The folder is entered first, so a relative program path is resolved from it; execv does not
    // search PATH. WaitForExit gives 126 when the folder cannot be entered and 127 when the
    // program cannot be started. _exit keeps the child from running the exit handlers it shares
    // with the parent.
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(args[0], args.data());
    _exit(127);
  }
  vt_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // A program already waited for is left alone: its pid may belong to another process by now.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

void PtySession::Type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot type into the terminal");
    }
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtySession::ReadOnce(std::chrono::milliseconds timeout) {
  if (ended_) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // On Linux the closed side shows as a read failing with EIO, not only as 0 bytes.
  if (n <= 0) {
    // The terminal's other side is closed: the program has ended.
    if (n == 0 || errno != EINTR) ended_ = true;
    return false;
  }
  bytes_ += static_cast<std::size_t>(n);
  vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  // Answers to the program's questions to its terminal, if it asks any.
  char answer[256];
  std::size_t len;
  while ((len = vterm_output_read(vt_, answer, sizeof answer)) > 0) Type({answer, len});
  return true;
}

bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // poll takes a negative timeout as no limit at all, so ReadOnce is reached only with time
    // left.
    if (left.count() <= 0 || ended_) return false;
    ReadOnce(left);
  }
  return true;
}

void PtySession::Settle(std::chrono::milliseconds quiet) {
  while (ReadOnce(quiet)) {
  }
}

void PtySession::Expect(std::string_view text) {
  if (!WaitUntil([&] { return Shows(text); }, std::chrono::seconds(10))) {
    throw std::runtime_error("the screen did not show \"" + std::string(text) + "\"");
  }
  Settle(std::chrono::milliseconds(30));
}

std::string PtySession::Row(int row) const {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    VTermScreenCell cell{};
    // Rows count from 1 for callers and from 0 in libvterm. An empty cell becomes a blank, so the
    // columns keep their places.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    AppendUtf8(cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]), text);
  }
  return text;
}

bool PtySession::Shows(std::string_view text) const {
  for (int row = 1; row <= kRows; ++row) {
    if (Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_ && std::chrono::steady_clock::now() < deadline) {
    // The output is still read while waiting, since a program whose terminal is full blocks in its
    // write and never ends.
    ReadOnce(std::chrono::milliseconds(50));
  }
  if (!ended_) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vellicor::bench

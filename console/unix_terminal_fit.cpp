// Whether the program can have its terminal as its own, and telling the user when it cannot.

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/unix_process_group.h"
#include "console/unix_terminal.h"

namespace vellicor {

namespace {

void SayOn(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

const char* UnfitTerminalReason(int keyboard_fd, int screen_fd) {
  struct stat keyboard {};
  struct stat screen {};
  if (isatty(keyboard_fd) != 1 || isatty(screen_fd) != 1 || fstat(keyboard_fd, &keyboard) != 0 ||
      fstat(screen_fd, &screen) != 0 || keyboard.st_rdev != screen.st_rdev) {
    return "needs a terminal for keyboard and screen";
  }
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    return "needs a terminal that can place the cursor, which TERM=dumb cannot";
  }
  // Started in a session of its own (setsid) the program could not take the keys from the
  // shell that still reads this terminal, nor stop as a job of it.
  if (tcgetsid(keyboard_fd) != getsid(0)) {
    return "needs a terminal of its own, and this one belongs to another session";
  }
  // A job in the background waits, stopped, until the shell brings it to the foreground, as
  // a background job that reads its terminal does; one that no shell would bring there ends.
  while (tcgetpgrp(keyboard_fd) != getpgrp()) {
    if (!StopCanBeContinued()) return "needs the terminal in the foreground";
    std::signal(SIGTTIN, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTIN);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    kill(0, SIGTTIN);
  }
  return nullptr;
}

void SayOnTerminal(const std::string& line) {
  SayOn(STDERR_FILENO, line);
  if (isatty(STDERR_FILENO) == 1) return;
  // Standard error goes elsewhere (nohup's file): the user at the terminal is told too.
  if (isatty(STDOUT_FILENO) == 1) {
    SayOn(STDOUT_FILENO, line);
    return;
  }
  const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  SayOn(tty, line);
  close(tty);
}

}  // namespace vellicor

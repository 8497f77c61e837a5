// The wait for another run's turn in the folder, watched through a descriptor so that the
// run can read keys meanwhile.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/files.h"

namespace vellicor {

namespace {

// In the helper, after fork: only calls that are safe there. The lock belongs to the open
// directory, which the helper shares with the run, so what the helper takes the run holds.
[[noreturn]] void WaitForLock(int dir_fd, pid_t run) {
  // The run's own handlers would wake the run's key wait; the requests to end are the run's.
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) ::signal(signal, SIG_DFL);
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&ending, signal);
  ::sigprocmask(SIG_SETMASK, &ending, nullptr);
  // Never left waiting, nor holding the folder, after the run is gone.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != run) ::_exit(1);
  while (::flock(dir_fd, LOCK_EX) != 0) {
    if (errno != EINTR) ::_exit(1);
  }
  ::_exit(0);
}

}  // namespace

int DirectoryFileSystem::BeginFolderWait() {
  EndFolderWait();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -errno;
  const pid_t run = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error_number = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    return -error_number;
  }
  if (pid == 0) {
    // The write end stays open here until the helper ends: then the read end is readable.
    ::close(ends[0]);
    WaitForLock(dir_fd_, run);
  }
  ::close(ends[1]);
  folder_waiter_ = pid;
  folder_wait_fd_ = ends[0];
  return folder_wait_fd_;
}

void DirectoryFileSystem::EndFolderWait() {
  if (folder_waiter_ > 0) {
    ::kill(folder_waiter_, SIGKILL);
    while (::waitpid(folder_waiter_, nullptr, 0) < 0 && errno == EINTR) {
    }
    folder_waiter_ = -1;
  }
  if (folder_wait_fd_ >= 0) {
    ::close(folder_wait_fd_);
    folder_wait_fd_ = -1;
  }
}

}  // namespace vellicor

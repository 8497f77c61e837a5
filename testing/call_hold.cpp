#include "testing/call_hold.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vellicor::testing {

CallHold::CallHold(const std::string& call, const std::string& library) {
  for (const char* name : {"reached", "release"}) ::mkfifo(fifos_.PathOf(name).c_str(), 0600);
  // Open before the run starts, so that the run's open of it never waits and a run that never
  // gets there leaves nothing to wait for.
  reached_fd_ = ::open(fifos_.PathOf("reached").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  environment_ = {"LD_PRELOAD=" + library, "VELLICOR_HOLD_AT=" + call,
                  "VELLICOR_HOLD_REACHED=" + fifos_.PathOf("reached"),
                  "VELLICOR_HOLD_RELEASE=" + fifos_.PathOf("release"),
                  // The sanitizers' run-time need not come before the preloaded library.
                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

CallHold::~CallHold() {
  if (reached_fd_ >= 0) ::close(reached_fd_);
}

std::vector<std::string> CallHold::Command(const std::vector<std::string>& command) const {
  std::vector<std::string> all = {"/usr/bin/env"};
  all.insert(all.end(), environment_.begin(), environment_.end());
  all.insert(all.end(), command.begin(), command.end());
  return all;
}

bool CallHold::WaitUntilHeld(pid_t pid) {
  if (reached_fd_ < 0) return false;
  // The run's end wakes the wait as well as its byte does.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) return false;
  pollfd watched[2] = {{reached_fd_, POLLIN, 0}, {ended, POLLIN, 0}};
  int ready = 0;
  do {
    ready = ::poll(watched, 2, 60000);
  } while (ready < 0 && errno == EINTR);
  ::close(ended);
  char byte = 0;
  return ready > 0 && (watched[0].revents & POLLIN) != 0 && ::read(reached_fd_, &byte, 1) == 1;
}

void CallHold::Release() {
  // A run that is no longer held has no reader there, and the open fails rather than waits.
  const int fd = ::open(fifos_.PathOf("release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const char byte = 'r';
  while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace vellicor::testing

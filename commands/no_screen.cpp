/*
 * Waits without a screen by blocking on one descriptor, where poll is available.
 */
#include "commands/no_screen.h"

#ifndef _WIN32
#include <poll.h>

#include <cerrno>
#endif

namespace vellicor {

std::optional<std::string> NoScreen::ReadKeyUntilReady(int ready) {
#ifdef _WIN32
  (void)ready;
  return std::nullopt;
#else
  pollfd watched{ready, POLLIN, 0};
  // The timeout of -1 sets no limit, and a signal only restarts the wait.
  while (::poll(&watched, 1, -1) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return std::string();
#endif
}

}  // namespace vellicor

/*
 * Counts nested holds, so that only the outermost blocks the four signals and restores the mask.
 */
#include "console/termination_hold.h"

#include <signal.h>

#include <initializer_list>

namespace vellicor {

namespace {

int depth = 0;
sigset_t saved{};

}  // namespace

TerminationHold::TerminationHold() {
  if (depth++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &saved);
}

TerminationHold::~TerminationHold() {
  // Puts back the saved mask, so signals blocked before stay blocked.
  if (--depth == 0) sigprocmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace vellicor

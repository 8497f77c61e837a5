#include <csignal>

#include "console/command_signals.h"
#include "console/live_temporaries.h"

namespace vellicor {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// Async-signal-safe: the temporary files go, then the signal ends the process as it would
// have without a handler (it is blocked while this runs, and acts once it returns); once the
// run's file takes its name the run is finished instead.
void OnEnding(int signal) {
  if (HoldBackIfSettled(signal)) return;
  RemoveLiveTemporaries();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void InstallCommandSignalHandlers() {
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kEndingSignals) {
    struct sigaction found {};
    if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEnding;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace vellicor

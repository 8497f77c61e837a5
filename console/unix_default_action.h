#pragma once

// A signal's action set back to the system's default, from inside its handler too: sigaction
// is async-signal-safe, where std::signal is not promised to be.

#include <signal.h>

namespace vellicor {

inline void RestoreDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace vellicor

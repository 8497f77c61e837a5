#include "console/live_temporaries.h"

#include <atomic>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellicor {

namespace {

// A few at a time at most (a copy, a new file); the name is written before the folder's
// handle, which tells a signal handler that the slot holds a name.
struct LiveTemporary {
  std::atomic<int> dir_fd{-1};
  char name[64] = {};
};
LiveTemporary g_live[8];
static_assert(std::atomic<int>::is_always_lock_free);
#ifndef _WIN32
std::atomic<bool> g_settled{false};
std::atomic<int> g_held_back{0};
static_assert(std::atomic<bool>::is_always_lock_free);
#endif

}  // namespace

int RememberLiveTemporary(int dir_fd, const std::string& name) {
  if (dir_fd < 0 || name.size() >= sizeof LiveTemporary::name) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(g_live)); ++slot) {
    LiveTemporary& live = g_live[slot];
    if (live.dir_fd.load() != -1) continue;
    std::memcpy(live.name, name.c_str(), name.size() + 1);
    live.dir_fd.store(dir_fd);
    return slot;
  }
  return -1;
}

void ForgetLiveTemporary(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(g_live))) g_live[slot].dir_fd.store(-1);
}

void RemoveLiveTemporaries() {
#ifndef _WIN32
  for (LiveTemporary& live : g_live) {
    const int dir_fd = live.dir_fd.load();
    if (dir_fd >= 0) ::unlinkat(dir_fd, live.name, 0);
  }
#endif
}

// On Windows the requests come to a thread of their own (win32_command_signals.cpp).
#ifndef _WIN32
void SettleRun() { g_settled.store(true); }

void UnsettleRun() {
  g_settled.store(false);
  if (const int signal = g_held_back.exchange(0); signal != 0) {
    RemoveLiveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

bool HoldBackIfSettled(int signal) {
  if (!g_settled.load()) return false;
  int none = 0;
  g_held_back.compare_exchange_strong(none, signal);
  return true;
}
#endif

}  // namespace vellicor

/*
 * Reads a task's state letter and current system call from its /proc files, and polls these every
 * 20 ms until the wanted sleep shows up.
 */
#include "testing/sleeping_call.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace vellicor::testing {

namespace {

// The state letter of the task ("S" when it sleeps); empty when it is gone.
std::string StateOf(pid_t task) {
  const std::string stat = ReadAll("/proc/" + std::to_string(task) + "/stat");
  // The command name stands in parentheses and may itself hold blanks or ")", so the last ")" is
  // the one that ends it: "7 (a) b) S 1" gives "S".
  const std::size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? "" : stat.substr(end + 2, 1);
}

}  // namespace

long SleepingCall(pid_t task) {
  if (StateOf(task) != "S") return -1;
  const std::string call = ReadAll("/proc/" + std::to_string(task) + "/syscall");
  // Without this test strtol would turn "running" into 0, which is a real call number (read on
  // x86-64).
  if (call.empty() || call.starts_with("running")) return -1;
  return std::strtol(call.c_str(), nullptr, 10);
}

bool WaitForSleepIn(pid_t task, long call) {
  for (int i = 0; i < 500; ++i) {
    if (SleepingCall(task) == call) return true;
    // A zombie keeps its /proc entry until it is reaped, so "Z" counts as ended too.
    const std::string state = StateOf(task);
    if (state.empty() || state == "Z") return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

pid_t WaitForChildSleepingIn(pid_t task, long call) {
  const std::string children =
      "/proc/" + std::to_string(task) + "/task/" + std::to_string(task) + "/children";
  for (int i = 0; i < 500; ++i) {
    // Listed afresh each round, as the child may not have been started yet.
    std::stringstream listed(ReadAll(children));
    for (pid_t child = 0; listed >> child;) {
      if (SleepingCall(child) == call) return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace vellicor::testing

#include <condition_variable>
#include <mutex>

#include "console/termination_hold.h"

namespace vellicor {

namespace {

std::mutex mutex;
std::condition_variable released;
int depth = 0;
bool ending = false;

}  // namespace

TerminationHold::TerminationHold() {
  std::unique_lock lock(mutex);
  // Once the process is ending, no first hold begins: this thread waits for the end. One
  // more beside a hold in force is taken, as the thread that holds it cannot wait for itself.
  released.wait(lock, [] { return !ending || depth > 0; });
  ++depth;
}

TerminationHold::~TerminationHold() {
  std::lock_guard lock(mutex);
  if (--depth == 0) released.notify_all();
}

void AwaitEndOfTerminationHolds() {
  std::unique_lock lock(mutex);
  ending = true;
  released.wait(lock, [] { return depth == 0; });
}

}  // namespace vellicor

#pragma once

#include <sys/types.h>

namespace vellicor::testing {

// What a process or a thread of this one (by its thread id) waits in, read from /proc: the
// number of the system call in which it sleeps; -1 while it runs, or once it is gone. A test
// that must know another side has reached its wait (for a lock, a child, a key) looks for it
// here rather than giving it a while. Linux only.
long SleepingCall(pid_t task);
// Polls until the task sleeps in the system call `call`; false when it has not in 10 s, or
// has ended.
bool WaitForSleepIn(pid_t task, long call);

// Polls until a child that the task started sleeps in `call`; its process id, or -1 when none
// does in 10 s.
pid_t WaitForChildSleepingIn(pid_t task, long call);

}  // namespace vellicor::testing

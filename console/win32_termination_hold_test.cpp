#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "console/termination_hold.h"

namespace vellicor {
namespace {

using std::chrono::milliseconds;

// The console's control handler runs on a thread of its own while the main thread writes.
TEST(TerminationHoldTest, TheEndWaitsForTheLastHoldAndThenNoFirstHoldBegins) {
  std::optional<TerminationHold> outer;
  outer.emplace();
  std::atomic<bool> ended = false;
  std::thread handler([&] {
    AwaitEndOfTerminationHolds();
    ended = true;
  });
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_FALSE(ended) << "the end came while a record was being written";

  // A second channel beside the first is still opened: its thread cannot wait for itself.
  { TerminationHold inner; }
  EXPECT_FALSE(ended);

  outer.reset();
  handler.join();
  EXPECT_TRUE(ended);

  std::atomic<bool> began = false;
  std::thread writer([&] {
    TerminationHold hold;
    began = true;
  });
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_FALSE(began) << "a new write began after the end was decided";
  writer.detach();  // it waits for the end of the process, as the program's own thread would
}

}  // namespace
}  // namespace vellicor

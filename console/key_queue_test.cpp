/*
 * Checks the order of the keys, their loss while the window is too small, and Clear. The main test
 * sends one queue through a list of steps, so what a step leaves waiting is the next step's start.
 */
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellicor {
namespace {

TEST(KeyQueueTest, KeysComeInTheirOrderAndNoneWhileTheWindowIsTooSmall) {
  struct Step {
    const char* what;
    // With no value the queue is not told, so the first step relies on a new queue taking the
    // window to fit.
    std::optional<bool> fits;  // the window's fit told to the queue first
    std::vector<std::string> typed;
    std::vector<bool> kept;
    int popped;  // keys then taken out
    std::vector<std::string> got;
  };
  // "c" stays behind after the second step, and the third must drop it. The explicit length 2
  // keeps the code 0 that would otherwise end the string.
  const Step kSteps[] = {
      {"typed ahead",
       std::nullopt,
       {"a", std::string("\0;", 2), "b"},
       {true, true, true},
       1,
       {"a"}},
      {"the window fits still", true, {"c"}, {true}, 2, {std::string("\0;", 2), "b"}},
      {"too small: what waited is dropped, and what is typed",
       false,
       {"d", "e"},
       {false, false},
       1,
       {}},
      {"still too small", false, {"f"}, {false}, 0, {}},
      {"it fits again: keys count again", true, {"g", "h"}, {true, true}, 3, {"g", "h"}},
  };
  KeyQueue queue;
  EXPECT_TRUE(queue.Empty());
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (step.fits) queue.WindowFits(*step.fits);
    for (std::size_t i = 0; i < step.typed.size(); ++i) {
      EXPECT_EQ(queue.Push(step.typed[i]), step.kept[i]) << step.typed[i];
    }
    std::vector<std::string> got;
    for (int i = 0; i < step.popped; ++i) {
      // A step may ask for more keys than wait: the last one pops three times and gets two, which
      // shows that no dropped key comes back.
      if (auto key = queue.Pop()) got.push_back(*key);
    }
    EXPECT_EQ(got, step.got);
  }
  EXPECT_TRUE(queue.Empty());
}

TEST(KeyQueueTest, ClearDropsEveryWaitingKey) {
  KeyQueue queue;
  queue.Push("a");
  queue.Push("b");
  EXPECT_FALSE(queue.Empty());
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Pop(), std::nullopt);
  EXPECT_TRUE(queue.Push("c")) << "a cleared queue keeps keys again";
  EXPECT_EQ(queue.Pop(), "c");
}

}  // namespace
}  // namespace vellicor

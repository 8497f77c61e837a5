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

// A full queue drops what is typed until a key is read; the keys kept are the first ones, in
// their order.
TEST(KeyQueueTest, AFullQueueDropsTheKeysTypedPastItsBound) {
  KeyQueue queue;
  for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.Push(std::to_string(i))) << i;
  }
  EXPECT_FALSE(queue.Push("past the bound"));
  EXPECT_FALSE(queue.Push("and the next"));
  EXPECT_EQ(queue.Pop(), "0");
  EXPECT_TRUE(queue.Push("room again")) << "one key read makes room for one";
  EXPECT_FALSE(queue.Push("full again"));
  for (std::size_t i = 1; i < KeyQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.Pop(), std::to_string(i));
  }
  EXPECT_EQ(queue.Pop(), "room again");
  EXPECT_TRUE(queue.Empty());
}

// One bell for a burst of refused keys, however long; the burst ends when the keyboard is
// found with nothing more, and the next refusal rings again.
TEST(KeyQueueTest, ABurstOfRefusedKeysRingsOnce) {
  struct Step {
    const char* what;
    bool idle_first;  // the keyboard was found with nothing waiting before the bell
    int bells_asked;
    int bells_due;
  };
  const Step kSteps[] = {
      {"the first refusal rings", false, 1, 1},
      {"the rest of a paste into a full line", false, 5000, 0},
      {"a key typed after a pause", true, 1, 1},
      {"and refused again at once", false, 1, 0},
      {"each key typed alone rings", true, 1, 1},
      {"", true, 1, 1},
      {"a burst after a pause rings once", true, 3, 1},
  };
  KeyQueue queue;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (step.idle_first) queue.KeyboardIdle();
    int due = 0;
    for (int i = 0; i < step.bells_asked; ++i) due += queue.BellDue() ? 1 : 0;
    EXPECT_EQ(due, step.bells_due);
  }
}

}  // namespace
}  // namespace vellicor

#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace vellicor {

// The keys typed and not yet read, in their order, with the rule of a window too small: it
// shows only the notice, so nothing may be answered that cannot be seen. While the window is
// too small no key is kept, and those that waited are dropped when it becomes so.
//
// Like a keyboard buffer it holds a bounded number of keys; those typed while it is full
// are dropped. And like one it rings once for a burst of keys it or the program refuses (a
// paste into a full line), not once a key: a burst lasts until the keyboard is found with
// nothing more waiting.
class KeyQueue {
 public:
  // As many keys as a terminal's own input buffer holds bytes (4096 on Linux): far more than
  // anyone types ahead while the program is busy, in about 128 KB.
  static constexpr std::size_t kCapacity = 4096;

  // Whether the window now fits the screen.
  void WindowFits(bool fits);
  // Keeps a typed key; false when it is dropped (the window is too small, or kCapacity keys
  // wait already), for the terminal to answer with the bell.
  bool Push(std::string key);
  // The oldest key, taken out; none when no key waits.
  std::optional<std::string> Pop();
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }

  // Whether a bell asked for now sounds: the first of a burst does, the rest do not.
  bool BellDue();
  // The keyboard has nothing more waiting: the next refused key begins a new burst.
  void KeyboardIdle() { bell_rung_ = false; }

 private:
  std::deque<std::string> keys_;
  bool window_fits_ = true;
  bool bell_rung_ = false;
};

}  // namespace vellicor

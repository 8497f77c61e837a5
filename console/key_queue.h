#pragma once

#include <deque>
#include <optional>
#include <string>

namespace vellicor {

// The keys typed and not yet read, in their order, with the rule of a window too small: it
// shows only the notice, so nothing may be answered that cannot be seen. While the window is
// too small no key is kept, and those that waited are dropped when it becomes so.
class KeyQueue {
 public:
  // Whether the window now fits the screen.
  void WindowFits(bool fits);
  // Keeps a typed key; false when it is dropped (the terminal answers it with the bell).
  bool Push(std::string key);
  // The oldest key, taken out; none when no key waits.
  std::optional<std::string> Pop();
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
  bool window_fits_ = true;
};

}  // namespace vellicor

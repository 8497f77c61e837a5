/*
 * Passes typed keys from Push to Pop in order, gated by the window flag and the capacity.
 */
#include "console/key_queue.h"

#include <utility>

namespace vellicor {

void KeyQueue::WindowFits(bool fits) {
  if (!fits) keys_.clear();
  window_fits_ = fits;
}

bool KeyQueue::Push(std::string key) {
  if (!window_fits_ || keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::optional<std::string> KeyQueue::Pop() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

// Asking marks the bell as rung, so a second call before KeyboardIdle returns false.
bool KeyQueue::BellDue() {
  const bool due = !bell_rung_;
  bell_rung_ = true;
  return due;
}

}  // namespace vellicor

#include "testing/fake_terminal.h"

namespace vellicor::testing {

FakeTerminal::FakeTerminal(const std::vector<Stroke>& strokes) { AddStrokes(strokes); }

void FakeTerminal::AddStrokes(const std::vector<Stroke>& strokes) {
  strokes_.insert(strokes_.end(), strokes.begin(), strokes.end());
}

void FakeTerminal::Present(const Screen& screen, CursorShape cursor) {
  last_presented_ = screen;
  last_cursor_ = cursor;
  presented_.push_back(screen);
}

void FakeTerminal::ReleaseTypedAhead() {
  while (!strokes_.empty() && strokes_.front().typed_ahead) {
    for (const auto& key : strokes_.front().keys) queue_.push_back(key);
    strokes_.pop_front();
  }
}

void FakeTerminal::DiscardKeys() {
  ReleaseTypedAhead();
  queue_.clear();
}

std::optional<std::string> FakeTerminal::ReadKey(bool wait) {
  ReleaseTypedAhead();
  if (queue_.empty() && wait) {
    wait_screens_.push_back(last_presented_);
    wait_cursors_.push_back(last_cursor_);
    if (strokes_.empty()) return std::nullopt;  // the script is over: the keyboard is gone
    for (const auto& key : strokes_.front().keys) queue_.push_back(key);
    strokes_.pop_front();
  }
  if (queue_.empty()) return std::string();
  std::string key = queue_.front();
  queue_.pop_front();
  return key;
}

}  // namespace vellicor::testing

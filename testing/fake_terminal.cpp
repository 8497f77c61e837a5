/*
 * Plays a scripted keyboard to the program and records the screens it shows. Strokes wait in
 * strokes_ until a contact with the keyboard moves their keys to queue_, from which reads take one
 * key at a time. Present keeps the latest screen and cursor, which the waiting reads copy into
 * their records.
 */
#include "testing/fake_terminal.h"

#ifndef _WIN32
#include <poll.h>

#include <cerrno>
#endif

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
  // Stops at the first stroke not typed ahead, so a later typed-ahead one cannot overtake it.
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
  // A stroke of two keys records one wait, since the second read finds its key in queue_.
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

std::optional<std::string> FakeTerminal::ReadKeyUntilReady(int ready) {
  ReleaseTypedAhead();
  // Recorded even when a key is already queued, unlike in ReadKey.
  wait_screens_.push_back(last_presented_);
  wait_cursors_.push_back(last_cursor_);
  if (queue_.empty() && !strokes_.empty() && strokes_.front().while_folder_waits) {
    for (const auto& key : strokes_.front().keys) queue_.push_back(key);
    strokes_.pop_front();
  }
  if (!queue_.empty()) {
    std::string key = queue_.front();
    queue_.pop_front();
    return key;
  }
#ifdef _WIN32
  // No folder wait is watched through a descriptor there.
  (void)ready;
  return std::nullopt;
#else
  pollfd in{ready, POLLIN, 0};
  int result = 0;
  do {
    // An interrupted poll is started again; a timeout or another error ends as nullopt.
    result = poll(&in, 1, 10000);
  } while (result < 0 && errno == EINTR);
  if (result <= 0) return std::nullopt;
  return std::string();
#endif
}

}  // namespace vellicor::testing

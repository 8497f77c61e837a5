#include "banks/json_stream.h"

#include <cstring>
#include <utility>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace vellicor {

JsonStream::JsonStream(Events& events) : events_(events) {
#ifdef _WIN32
  thread_ = std::thread([this] { Run(); });
#else
  // The parser's thread takes no signal: they stay with the caller's thread, whose handling
  // of them the command line set up. A new thread starts with the mask of the one that made it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

JsonStream::~JsonStream() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void JsonStream::Run() {
  try {
    nlohmann::json::sax_parse(Input(this), Input(this), &events_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  place_ = nullptr;  // the parser's place is gone with it
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    pending_ = reading_ = false;
  }
  changed_.notify_all();
}

bool JsonStream::NextPiece(const char*& at, const char*& end) {
  line();
  std::unique_lock lock(mutex_);
  reading_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return pending_ || ended_; });
  if (!pending_) return false;
  pending_ = false;
  reading_ = true;
  at = counted_to_ = given_.data();
  end = at + given_.size();
  place_ = &at;
  return true;
}

int JsonStream::line() {
  if (place_) {
    // Found by memchr, which looks at many bytes at a time: this runs over every byte.
    const char* const to = *place_;
    while (counted_to_ < to) {
      const void* found =
          std::memchr(counted_to_, '\n', static_cast<std::size_t>(to - counted_to_));
      if (!found) break;
      ++line_;
      counted_to_ = static_cast<const char*>(found) + 1;
    }
    counted_to_ = to;
  }
  return line_;
}

void JsonStream::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock lock(mutex_);
  if (done_) return;
  given_ = bytes;
  pending_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return done_ || (!pending_ && !reading_); });
  // What the parser threw (a handler's failure among it) ends the reading at once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void JsonStream::Finish() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace vellicor

#pragma once

// The command line's output to a console window: UTF-8 text shown as such, through the
// console's wide output. A file or a pipe gets the bytes themselves.

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "console/win32_api.h"

namespace vellicor {

// UTF-8 as UTF-16, given in pieces as they come: a character cut between two pieces is
// kept until the rest of it comes. A byte that is no UTF-8 shows as U+FFFD.
class Utf8Pieces {
 public:
  std::wstring Take(std::string_view bytes);
  // What is left at the end: a character that never came whole.
  std::wstring Finish();

 private:
  std::string pending_;
};

// A stream for the console behind `handle`, whose bytes a thread of its own writes there as
// UTF-16 as they come; none (stream() is null) when the handle is no console.
class ConsoleTextStream {
 public:
  explicit ConsoleTextStream(HANDLE handle);
  // Closes the stream and waits until everything written is on the console.
  ~ConsoleTextStream();
  ConsoleTextStream(const ConsoleTextStream&) = delete;
  ConsoleTextStream& operator=(const ConsoleTextStream&) = delete;

  std::FILE* stream() const { return stream_; }

 private:
  std::FILE* stream_ = nullptr;
  std::thread writer_;
};

}  // namespace vellicor

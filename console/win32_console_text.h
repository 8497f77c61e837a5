#pragma once

// The command line's output to a console window: UTF-8 text shown as its characters, through
// the console's wide output, on the caller's thread. A file or a pipe gets the bytes
// themselves.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "console/text_sink.h"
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

// The console window behind `console`: each write shown at once, but for a character whose
// rest the next write brings.
class ConsoleSink final : public TextSink {
 public:
  explicit ConsoleSink(HANDLE console) : console_(console) {}
  // A character left cut shows as U+FFFD.
  ~ConsoleSink() override;
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;

  int Write(std::string_view text) override;
  int Flush() override { return 0; }

 private:
  int Show(const std::wstring& text);

  HANDLE console_;
  Utf8Pieces pieces_;
};

// Where the text for `handle` goes: its console window, or else `stream`'s bytes.
std::unique_ptr<TextSink> SinkFor(HANDLE handle, std::FILE* stream);

}  // namespace vellicor

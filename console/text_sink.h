#pragma once

// Where the command line's text goes: a stream's bytes as they are (a file, a pipe, a
// terminal), or on Windows a console window's characters (win32_console_text.h). Each write
// goes out on the caller's thread.

#include <cstdio>
#include <string_view>

namespace vellicor {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // 0, or the errno of the failure.
  virtual int Write(std::string_view text) = 0;
  // Hands what is held to the system now; 0, or the errno of the failure.
  virtual int Flush() = 0;
};

// A C stream, given the bytes.
class StreamSink final : public TextSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  int Write(std::string_view text) override;
  // Also a failure that the stream met before and no write told.
  int Flush() override;

 private:
  std::FILE* stream_;
};

}  // namespace vellicor

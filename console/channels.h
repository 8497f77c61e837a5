#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/files.h"

namespace vellicor {

inline constexpr int kMaxChannel = 255;
// The console device: a channel opened on this name (in any case) writes to the screen.
inline constexpr std::string_view kConsoleDevice = "con";
inline constexpr std::size_t kFileBufferSize = 512;

// Numbered output channels 1 to 255: files with a 512-byte buffer, and the console device,
// which has no buffer (its text goes to the screen through the console facade).
class Channels {
 public:
  explicit Channels(FileSystem& files);
  ~Channels();

  // Both throw RunError: "Bad file name or number", "File already open", and the file
  // system's failures. OpenForOutput empties an existing file only at the first write-out.
  // OpenForAppend cuts the file at the first end-of-file mark (26) in its last 128 bytes
  // that stands behind the last line end.
  void OpenForOutput(int channel, const std::string& name);
  void OpenForAppend(int channel, const std::string& name);

  bool IsOpen(int channel) const;
  bool IsConsole(int channel) const;
  // Whether a file of this exact name is open on some channel.
  bool IsFileOpen(const std::string& name) const;

  // Text and CR LF on a file channel. A write that fails leaves the file cut back to where
  // this channel started writing, then throws.
  void WriteLine(int channel, std::string_view text);
  // Raw bytes on a file channel (no line end).
  void Write(int channel, std::string_view bytes);

  // Writes out the buffer and closes; a channel that is not open is passed over.
  void Close(int channel);
  // Closes every channel; the first failure is thrown after all are closed.
  void CloseAll();

 private:
  struct Channel;
  Channel& OpenFile(int channel, const std::string& name);
  void Flush(int channel, Channel& ch);
  [[noreturn]] void FailAndCutBack(int channel, int error_number);
  Channel* Find(int channel) const;

  FileSystem& files_;
  std::array<std::unique_ptr<Channel>, kMaxChannel + 1> channels_;
};

}  // namespace vellicor

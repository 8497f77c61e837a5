#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/run_error.h"

namespace vellicor {

inline constexpr int kMaxChannel = 255;
// The console device: a channel opened on this name (in any case) writes to the screen.
inline constexpr std::string_view kConsoleDevice = "con";
// The byte that a DOS editor may leave behind a text file's last line to mark its end.
inline constexpr char kEndOfFileMark = 26;

// Numbered output channels 1 to 255: files, and the console device, which has no buffer (its
// text goes to the screen through the console facade). A file channel keeps what is written
// to it until it is closed, then hands it to the system in one write and syncs the file: a
// file is open only for a header or one record (a few KB at most), so a program killed at any
// moment leaves the file without the record or with all of it, and a record the screen calls
// written survives a power cut.
class Channels {
 public:
  explicit Channels(FileSystem& files);
  ~Channels();

  // Both throw RunError: "Bad file name or number", "File already open", "Path/File access
  // error" for a file without any write permission (whoever runs the program), and the file
  // system's failures. OpenForOutput empties an existing file only at the first write-out.
  // OpenForAppend takes the first end-of-file mark (26) in the file's last 128 bytes that
  // stands behind the last line end for the file's end: the record is written over it at the
  // write-out, and only then does what stood behind the mark go, so that no end of the run
  // leaves the file shorter with nothing added. When what is left before the mark does not end
  // with a line end, the first line written starts with one.
  void OpenForOutput(int channel, const std::string& name);
  void OpenForAppend(int channel, const std::string& name);

  bool IsOpen(int channel) const;
  bool IsConsole(int channel) const;
  // Whether a file of this exact name is open on some channel.
  bool IsFileOpen(const std::string& name) const;

  // Text and CR LF on a file channel.
  void WriteLine(int channel, std::string_view text);
  // Raw bytes on a file channel (no line end).
  void Write(int channel, std::string_view bytes);

  // Writes out and syncs what the channel holds, and closes it; a channel that is not open
  // is passed over. A write-out, sync or close that fails takes back what this channel wrote
  // (and gives back an end-of-file mark it wrote over), then throws; what it wrote stays
  // where another run has appended behind it since, as cutting it would take that too.
  void Close(int channel);
  // Closes every channel; the first failure is thrown after all are closed.
  void CloseAll();

 private:
  struct Channel;
  Channel& OpenFile(int channel, const std::string& name);
  void WriteOut(int channel, Channel& ch);
  [[noreturn]] void FailAndCutBack(int channel, int error_number,
                                   FileAction action = FileAction::kWrite);
  void CutBack(Channel& ch, int fd);
  Channel* Find(int channel) const;

  FileSystem& files_;
  std::array<std::unique_ptr<Channel>, kMaxChannel + 1> channels_;
};

}  // namespace vellicor

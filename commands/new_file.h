#pragma once

// A file that appears whole or not at all (the console's whole file), gathered in a buffer so
// that it is written in large pieces, with the command line's error texts.

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/text_file.h"
#include "console/whole_file.h"

namespace vellicor {

class NewFile {
 public:
  NewFile(FileSystem& files, std::string name)
      : files_(files), file_(files), name_(std::move(name)) {}
  // For the file that is the command's outcome: once it takes its name, the run reports it.
  // (Convert's transfer file is no outcome: a signal still ends the run after the file in
  // hand.)
  void SettleRunAtCommit() { file_.SettleRunAtCommit(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Clears what dead runs left in the folder, then makes the temporary file; the error text
  // when it cannot be made.
  std::optional<std::string> Create();
  void Write(std::string_view bytes) {
    // Most writes are one line, which fits.
    if (bytes.size() <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    WriteBeyond(bytes);
  }
  // The line and the file's line end.
  void WriteLine(std::string_view line) {
    if (line.size() + kLineEnd.size() <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, line.data(), line.size());
      std::memcpy(buffer_.get() + used_ + line.size(), kLineEnd.data(), kLineEnd.size());
      used_ += line.size() + kLineEnd.size();
      return;
    }
    WriteBeyond(line);
    WriteBeyond(kLineEnd);
  }
  // Puts the file in place, replacing one of its name only when asked and never one that
  // nobody may write; the error text when it cannot (the temporary file is gone then).
  std::optional<std::string> Commit(bool replace);

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  void WriteBeyond(std::string_view bytes);
  void Flush();
  std::string FailureText(const WholeFileFailure& failure) const;

  FileSystem& files_;
  WholeFile file_;
  std::string name_;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferSize);
  std::size_t used_ = 0;
};

}  // namespace vellicor

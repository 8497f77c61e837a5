#pragma once

// A file that appears whole or not at all (the console's whole file), gathered in a buffer so
// that it is written in large pieces, with the command line's error texts. Where no file can
// be made beside the one it replaces, it is made whole in memory first, and only then written
// over that file in place.

#include <cstddef>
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
  // The most of a new file that is held in memory to write an existing file over in place.
  static constexpr std::size_t kInPlaceLimit = std::size_t{64} << 20;

  NewFile(FileSystem& files, std::string name, std::size_t in_place_limit = kInPlaceLimit)
      : files_(files), file_(files), name_(std::move(name)), in_place_limit_(in_place_limit) {}
  // For the file that is the command's outcome: once it takes its name, the run reports it.
  // (Convert's transfer file is no outcome: a signal still ends the run after the file in
  // hand.)
  void SettleRunAtCommit() {
    file_.SettleRunAtCommit();
    settles_run_ = true;
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Clears what dead runs left in the folder, then makes the temporary file; the error text
  // when it cannot be made. With `replace`, where the folder refuses a temporary file but the
  // file of the name is one this run may write, the new file is held in memory instead (up to
  // the limit) and written over that file in place at the commit, as its user could by hand.
  std::optional<std::string> Create(bool replace = false);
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
  std::optional<std::string> CommitInPlace(bool replace);
  std::string FailureText(const WholeFileFailure& failure) const;
  std::string InPlaceReason() const {
    return refused_ ? "no file can be made beside it" : "its owner cannot be kept";
  }

  FileSystem& files_;
  WholeFile file_;
  std::string name_;
  std::size_t in_place_limit_;
  bool settles_run_ = false;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferSize);
  std::size_t used_ = 0;
  // Why no temporary file could be made, while the new file is held in memory instead.
  std::optional<WholeFileFailure> refused_;
  std::string held_;
  bool too_large_ = false;
};

}  // namespace vellicor

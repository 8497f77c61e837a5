/*
 * Gathers bytes in memory and passes them to the temporary file in large pieces. The calls go in
 * one order: a Create that succeeds, Write as often as needed, then one Commit. A write error is
 * remembered and comes out at Commit, and an object destroyed without a Commit removes its
 * temporary file.
 */
#include "commands/new_file.h"

#include <fcntl.h>

#include <cerrno>

#include "commands/folder_file.h"

namespace vellicor {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

NewFile::~NewFile() { Discard(); }

std::optional<std::string> NewFile::Create() {
  // A name beginning with a dot, which the list of saved files never shows.
  temporary_ = "." + name_ + ".new";
  fd_ = files_.Open(temporary_, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd_ < 0) {
    const int error = -fd_;
    fd_ = -1;
    // O_EXCL also fails when the name is taken; forgetting it here keeps Discard from deleting a
    // file this object did not make.
    temporary_.clear();
    return FileErrorText(error, FileAction::kOpen);
  }
  buffer_.reserve(kBufferSize);
  return std::nullopt;
}

void NewFile::Write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) Flush();
}

std::optional<std::string> NewFile::Flush() {
  std::string_view rest = buffer_;
  // After a first error nothing more is written, but the buffer is still emptied below, so it does
  // not grow.
  while (!rest.empty() && write_error_ == 0) {
    const ssize_t wrote = files_.Write(fd_, rest.data(), rest.size());
    if (wrote < 0) {
      if (wrote == -EINTR) continue;
      write_error_ = static_cast<int>(-wrote);
    } else {
      rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
  }
  buffer_.clear();
  if (write_error_ != 0) return FileErrorText(write_error_, FileAction::kWrite);
  return std::nullopt;
}

std::optional<std::string> NewFile::Commit(bool replace) {
  std::optional<std::string> error = Flush();
  // On the disk before it takes its name, so that a power cut leaves the old file or the
  // whole new one.
  if (!error) {
    const int synced = files_.Sync(fd_);
    if (synced < 0) error = FileErrorText(-synced, FileAction::kWrite);
  }
  // Closed even after an error, with fd_ reset so that Discard does not close it twice.
  const int closed = files_.Close(fd_);
  fd_ = -1;
  if (!error && closed < 0) error = FileErrorText(-closed, FileAction::kClose);
  if (!error) {
    const int renamed = replace ? files_.RenameReplace(temporary_, name_)
                                : files_.RenameNoReplace(temporary_, name_);
    if (renamed == 0) {
      // The rename used up this name, so Discard has nothing to unlink; if the folder sync fails,
      // the new file is already in place.
      temporary_.clear();
      const int synced = files_.SyncFolder();
      if (synced < 0) return FileErrorText(-synced, FileAction::kWrite);
      return std::nullopt;
    }
    error = FileErrorText(-renamed, FileAction::kRename);
  }
  Discard();
  return error;
}

void NewFile::Discard() {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) files_.Unlink(temporary_);
  temporary_.clear();
}

}  // namespace vellicor

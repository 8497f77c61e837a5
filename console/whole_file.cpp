#include "console/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "console/live_temporaries.h"

namespace vellicor {

namespace {

constexpr int kNameAttempts = 100;
using Step = WholeFileFailure::Step;

std::string TemporaryName() {
  static unsigned counter = 0;
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + std::string(kTemporarySuffix);
}

// Decimal digits, without a leading zero unless the number is 0 itself, as std::to_string
// writes a number.
bool IsNumber(std::string_view digits) {
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// PREFIX, a process number, "-", a count, SUFFIX.
bool IsNumberedName(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  if (name.size() < prefix.size() + suffix.size()) return false;
  const std::string_view numbers =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view process = numbers.substr(0, dash);
  return IsNumber(process) && process != "0" && IsNumber(numbers.substr(dash + 1));
}

template <typename WriteSome>
int WriteLoop(std::string_view bytes, std::size_t* written, WriteSome write_some) {
  std::size_t done = 0;
  int result = 0;
  while (done < bytes.size()) {
    // The file system itself goes on after a signal that interrupts a write.
    const ssize_t wrote = write_some(bytes.substr(done), done);
    if (wrote <= 0) {
      result = wrote < 0 ? static_cast<int>(wrote) : -ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (written != nullptr) *written = done;
  return result;
}

constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

// Empties the open file and writes what `write` gives it, then syncs it.
template <typename WriteContent>
std::optional<WholeFileFailure> OverwriteOpen(FileSystem& files, int fd, WriteContent write) {
  int result = files.Truncate(fd, 0);
  if (result == 0) result = write();
  if (result == 0) result = files.Sync(fd);
  if (result < 0) return WholeFileFailure{Step::kInPlace, -result};
  return std::nullopt;
}

template <typename WriteContent>
std::optional<WholeFileFailure> OverwriteInPlace(FileSystem& files, const std::string& name,
                                                 WriteContent write) {
  // Never created, never followed through a link: the file that the user may write.
  const int fd = files.Open(name, O_WRONLY, 0);
  if (fd < 0) return WholeFileFailure{Step::kInPlaceOpen, -fd};
  auto failure = OverwriteOpen(files, fd, [&] { return write(fd); });
  const int closed = files.Close(fd);
  if (!failure && closed < 0) failure = WholeFileFailure{Step::kInPlace, -closed};
  return failure;
}

}  // namespace

int WriteAll(FileSystem& files, int fd, std::string_view bytes, std::size_t* written) {
  return WriteLoop(bytes, written, [&](std::string_view rest, std::size_t) {
    return files.Write(fd, rest.data(), rest.size());
  });
}

int WriteAllAt(FileSystem& files, int fd, std::string_view bytes, off_t offset,
               std::size_t* written) {
  return WriteLoop(bytes, written, [&](std::string_view rest, std::size_t done) {
    return files.WriteAt(fd, rest.data(), rest.size(), offset + static_cast<off_t>(done));
  });
}

std::optional<WholeFileFailure> WholeFile::Create() {
  Discard();
  failure_.reset();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryName();
    // Known before it exists, so that a signal that ends the run the moment it is made still
    // finds it (a name of this process that a dead run left is no loss either).
    const int slot = RememberLiveTemporary(files_.DirectoryHandle(), name);
    const int fd = files_.Open(name, O_RDWR | O_CREAT | O_EXCL, 0666);
    // A run that cleared it as a dead run's the moment it was made has removed it, and a name
    // that another process left is passed over: the next name. A folder where files cannot
    // be held goes without: nobody removes an unheld file there.
    const bool taken = fd == -EEXIST || (fd >= 0 && files_.HoldOpenFile(fd) == -ENOENT);
    if (fd < 0 || taken) {
      ForgetLiveTemporary(slot);
      if (fd >= 0) files_.Close(fd);
      if (taken) continue;
      return WholeFileFailure{Step::kCreate, -fd};
    }
    fd_ = fd;
    temporary_ = std::move(name);
    live_slot_ = slot;
    return std::nullopt;
  }
  return WholeFileFailure{Step::kCreate, EEXIST};
}

std::optional<WholeFileFailure> WholeFile::Write(std::string_view bytes) {
  if (failure_) return failure_;
  if (fd_ < 0) return failure_ = WholeFileFailure{Step::kWrite, EBADF};
  if (const int wrote = WriteAll(files_, fd_, bytes); wrote < 0) {
    failure_ = WholeFileFailure{Step::kWrite, -wrote};
  }
  return failure_;
}

std::optional<WholeFileFailure> WholeFile::Commit(const std::string& name, Replace replace) {
  if (!failure_ && fd_ < 0) failure_ = WholeFileFailure{Step::kWrite, EBADF};
  // On the disk before it takes the name, so that a power cut leaves what stood there or the
  // whole new file under it, never a file cut short.
  if (!failure_) {
    if (const int synced = files_.Sync(fd_); synced < 0) {
      failure_ = WholeFileFailure{Step::kWrite, -synced};
    }
  }
  bool in_place = false;
  if (!failure_ && replace == Replace::kUnlessProtected) {
    // Its owner protected it, or it is not this user's to write: that holds for whoever runs
    // the program. A name that cannot be looked up is no name to put the file under either.
    const int may_write = files_.MayWrite(name);
    if (may_write == 0) {
      failure_ = WholeFileFailure{Step::kProtected, 0};
    } else if (may_write < 0 && may_write != -ENOENT && may_write != -ENOTDIR) {
      failure_ = WholeFileFailure{Step::kRename, -may_write};
    } else if (may_write > 0) {
      // The replaced file's user keeps it as it was theirs, and nobody gains a look at it.
      const int kept = files_.KeepOwnerAndMode(fd_, name);
      in_place = kept == -EPERM;
      if (kept < 0 && !in_place && kept != -ENOENT) {
        failure_ = WholeFileFailure{Step::kRename, -kept};
      }
    }
  }
  if (!failure_ && in_place) {
    if (settles_run_) SettleRun();
    failure_ = CopyInPlace(name);
    if (failure_ && settles_run_) UnsettleRun();
    Discard();
    return failure_;
  }
  if (!failure_) {
    // Renamed while it is held, so that no starting run takes it for a dead run's on its way.
    if (settles_run_) SettleRun();
    const int renamed = files_.RenameHeld(fd_, temporary_, name, replace != Replace::kNever);
    if (renamed < 0) failure_ = WholeFileFailure{Step::kRename, -renamed};
  }
  if (failure_) {
    Discard();
    if (settles_run_) UnsettleRun();
    return failure_;
  }
  ForgetLiveTemporary(live_slot_);
  live_slot_ = -1;
  temporary_.clear();
  // The file is in place; a fault the close reports is still one of the file.
  const int closed = files_.Close(fd_);
  fd_ = -1;
  // A folder that cannot keep the new name may lose it after a power cut.
  const int synced = files_.SyncFolder();
  if (closed < 0) return WholeFileFailure{Step::kClose, -closed};
  if (synced < 0) return WholeFileFailure{Step::kSyncFolder, -synced};
  return std::nullopt;
}

std::optional<WholeFileFailure> WholeFile::CopyInPlace(const std::string& name) {
  std::string chunk(kCopyChunk, '\0');
  return OverwriteInPlace(files_, name, [&](int to) {
    for (off_t offset = 0;;) {
      const ssize_t got = files_.ReadAt(fd_, chunk.data(), chunk.size(), offset);
      if (got <= 0) return static_cast<int>(got);
      if (const int wrote =
              WriteAll(files_, to, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
          wrote < 0) {
        return wrote;
      }
      offset += got;
    }
  });
}

std::optional<WholeFileFailure> WriteInPlace(FileSystem& files, const std::string& name,
                                             std::string_view bytes) {
  return OverwriteInPlace(files, name, [&](int fd) { return WriteAll(files, fd, bytes); });
}

bool InPlaceInstead(FileSystem& files, const WholeFileFailure& create_failure,
                    const std::string& name) {
  const int error = create_failure.error_number;
  return create_failure.step == Step::kCreate && (error == EACCES || error == EPERM) &&
         files.MayWrite(name) == 1;
}

bool IsTemporaryName(std::string_view name) {
  return IsNumberedName(name, kTemporaryPrefix, kTemporarySuffix);
}

bool IsOldCopyTemporaryName(std::string_view name) {
  return IsNumberedName(name, ".copy-", ".tmp");
}

// mkstemp's six characters on Unix, six hexadecimal digits on Windows.
bool IsArchiverTemporaryName(std::string_view name) {
  constexpr std::string_view kStart = ".trv";
  if (name.size() != kStart.size() + 6 || !name.starts_with(kStart)) return false;
  return std::all_of(name.begin() + kStart.size(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

void WholeFile::Discard() {
  if (fd_ >= 0) files_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) files_.Unlink(temporary_);
  temporary_.clear();
  ForgetLiveTemporary(live_slot_);
  live_slot_ = -1;
}

void ClearIfDead(FileSystem& files, const std::string& name, bool folder_held) {
  if (IsTemporaryName(name)) {
    files.RemoveUnheld(name);
  } else if (folder_held && (IsOldCopyTemporaryName(name) || IsArchiverTemporaryName(name))) {
    // Made only while their run held the folder, so no live run has one now.
    files.Unlink(name);
  }
}

void ClearDeadTemporaries(FileSystem& files, bool folder_held) {
  std::unique_ptr<DirectoryListing> listing;
  if (files.ListHiddenFiles(listing) < 0) return;
  std::string name;
  while (listing->Next(name) > 0) ClearIfDead(files, name, folder_held);
}

}  // namespace vellicor

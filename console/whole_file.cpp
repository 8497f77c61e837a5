#include "console/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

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

bool StartsAndEnds(std::string_view name, std::string_view start, std::string_view end) {
  return name.size() > start.size() + end.size() && name.starts_with(start) && name.ends_with(end);
}

// The archiver's temporary file: ".trv" and six letters or digits.
bool IsArchiverTemporary(std::string_view name) {
  constexpr std::string_view kStart = ".trv";
  if (name.size() != kStart.size() + 6 || !name.starts_with(kStart)) return false;
  for (char c : name.substr(kStart.size())) {
    const bool letter_or_digit =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter_or_digit) return false;
  }
  return true;
}

}  // namespace

int WriteAll(FileSystem& files, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // The file system itself goes on after a signal that interrupts a write.
    const ssize_t wrote = files.Write(fd, bytes.data(), bytes.size());
    if (wrote < 0) return static_cast<int>(wrote);
    if (wrote == 0) return -ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

std::optional<WholeFileFailure> WholeFile::Create() {
  Discard();
  failure_.reset();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryName();
    // Known before it exists, so that a signal that ends the run the moment it is made still
    // finds it (a name of this process that a dead run left is no loss either).
    const int slot = RememberLiveTemporary(files_.DirectoryHandle(), name);
    const int fd = files_.Open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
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
  if (fd_ >= 0) {
    const int closed = files_.Close(fd_);
    fd_ = -1;
    if (!failure_ && closed < 0) failure_ = WholeFileFailure{Step::kClose, -closed};
  }
  // Its owner protected it, and that holds for whoever runs the program. A name that cannot
  // be looked up is no name to put the file under either.
  if (!failure_ && replace == Replace::kUnlessProtected) {
    const int found = files_.StatRegular(name);
    if (found == FileSystem::kReadOnlyFile) {
      failure_ = WholeFileFailure{Step::kProtected, 0};
    } else if (found < 0 && found != -ENOENT && found != -ENOTDIR) {
      failure_ = WholeFileFailure{Step::kRename, -found};
    }
  }
  if (!failure_) {
    const int renamed = replace == Replace::kNever ? files_.RenameNoReplace(temporary_, name)
                                                   : files_.RenameReplace(temporary_, name);
    if (renamed < 0) failure_ = WholeFileFailure{Step::kRename, -renamed};
  }
  if (failure_) {
    Discard();
    return failure_;
  }
  ForgetLiveTemporary(live_slot_);
  live_slot_ = -1;
  temporary_.clear();
  // A folder that cannot keep the new name may lose it after a power cut.
  if (const int synced = files_.SyncFolder(); synced < 0) {
    return WholeFileFailure{Step::kSyncFolder, -synced};
  }
  return std::nullopt;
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
  if (StartsAndEnds(name, kTemporaryPrefix, kTemporarySuffix)) {
    files.RemoveUnheld(name);
  } else if (folder_held && (StartsAndEnds(name, ".copy-", ".tmp") || IsArchiverTemporary(name))) {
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

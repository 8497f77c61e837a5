#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>

#include "console/files.h"
#include "console/run_error.h"

namespace vellicor {

namespace {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Whether the entry is a regular file, without following a link.
bool IsRegularEntry(int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Renaming without replacing on a file system that cannot do it in one step: a second link
// cannot be made over an existing name, so nothing is ever replaced.
int RenameByLink(int dir_fd, const std::string& from, const std::string& to) {
  if (::linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) != 0) return -errno;
  if (::unlinkat(dir_fd, from.c_str(), 0) != 0) {
    int error_number = errno;
    ::unlinkat(dir_fd, to.c_str(), 0);
    return -error_number;
  }
  return 0;
}

// Which regular files a listing gives: the ordinary ones, the hidden ones (names starting
// with "."), or both.
enum class Listed { kOrdinary, kHidden, kAll };

// The regular files of an open directory stream, which it owns.
class RegularFileListing : public DirectoryListing {
 public:
  RegularFileListing(DIR* dir, Listed listed) : dir_(dir), listed_(listed) {}
  ~RegularFileListing() override { ::closedir(dir_); }
  RegularFileListing(const RegularFileListing&) = delete;
  RegularFileListing& operator=(const RegularFileListing&) = delete;

  int Next(std::string& name) override {
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir_);
      if (entry == nullptr) return errno != 0 ? -errno : 0;
      const bool hidden = entry->d_name[0] == '.';
      if (listed_ != Listed::kAll && hidden != (listed_ == Listed::kHidden)) continue;
      if (IsRegularEntry(::dirfd(dir_), *entry)) {
        name = entry->d_name;
        return listed_ == Listed::kAll && hidden ? kHidden : 1;
      }
    }
  }

 private:
  DIR* dir_;
  Listed listed_;
};

int ListDirectory(int dir_fd, Listed listed, std::unique_ptr<DirectoryListing>& listing) {
  listing.reset();
  // A handle of its own, so that reading the directory never moves anything of dir_fd.
  int fd =
      RetryOnInterrupt([&] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return -errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int error_number = errno;
    ::close(fd);
    return -error_number;
  }
  listing = std::make_unique<RegularFileListing>(dir, listed);
  return 0;
}

}  // namespace

DirectoryFileSystem::DirectoryFileSystem(const std::string& path, NameText names) : names_(names) {
  dir_fd_ =
      RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dir_fd_ < 0) ThrowErrno(errno, FileAction::kOpen);
}

DirectoryFileSystem::~DirectoryFileSystem() {
  EndFolderWait();
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

int DirectoryFileSystem::ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListDirectory(dir_fd_, Listed::kOrdinary, listing);
}

int DirectoryFileSystem::ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListDirectory(dir_fd_, Listed::kHidden, listing);
}

int DirectoryFileSystem::ListAllFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListDirectory(dir_fd_, Listed::kAll, listing);
}

namespace {

int StatRegularAt(int dir_fd, const std::string& name, int flags) {
  if (!IsHostFileName(name)) return -ENOENT;
  struct stat st;
  if (::fstatat(dir_fd, name.c_str(), &st, flags) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -ENOENT;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? FileSystem::kReadOnlyFile : 0;
}

}  // namespace

int DirectoryFileSystem::StatRegular(const std::string& name) {
  return StatRegularAt(dir_fd_, name, AT_SYMLINK_NOFOLLOW);
}

int DirectoryFileSystem::StatRegularThroughLink(const std::string& name) {
  return StatRegularAt(dir_fd_, name, 0);
}

namespace {

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  gid_t groups[256];
  const int count = ::getgroups(static_cast<int>(std::size(groups)), groups);
  return std::find(groups, groups + std::max(count, 0), gid) != groups + std::max(count, 0);
}

constexpr const char* kAccessList = "system.posix_acl_access";

// The access list of the file of `name` (empty for none), read through a descriptor of its
// own, or through its path in /proc where this user may not open it; -errno when it cannot be.
int ReadAccessList(int dir_fd, const std::string& name, std::string& list) {
  list.clear();
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const std::string path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
  for (;;) {
    const ssize_t size = fd >= 0 ? ::fgetxattr(fd, kAccessList, nullptr, 0)
                                 : ::lgetxattr(path.c_str(), kAccessList, nullptr, 0);
    if (size < 0) break;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = fd >= 0 ? ::fgetxattr(fd, kAccessList, list.data(), list.size())
                                : ::lgetxattr(path.c_str(), kAccessList, list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      if (fd >= 0) ::close(fd);
      return 0;
    }
    // ERANGE: it grew meanwhile.
    if (errno != ERANGE) break;
  }
  const int error = errno;
  if (fd >= 0) ::close(fd);
  list.clear();
  // None, or a file system that keeps none.
  return error == ENODATA || error == ENOTSUP ? 0 : -error;
}

// Gives the new file the old one's access list, or none where it had none (a list the folder
// gave the new file by default would let others in); -EPERM when it cannot be read or given,
// so that the file is written over in place, which keeps it.
int KeepAccessList(int dir_fd, const std::string& name, int fd) {
  std::string list;
  if (ReadAccessList(dir_fd, name, list) < 0) return -EPERM;
  if (list.empty()) {
    if (::fremovexattr(fd, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
  } else if (::fsetxattr(fd, kAccessList, list.data(), list.size(), 0) == 0) {
    return 0;
  }
  return -EPERM;
}

}  // namespace

// A file without any write bit is nobody's to write, the superuser's neither; the superuser may
// write any other. For anyone else the system decides, by the mode and the file's access
// list; the mode alone decides where the system cannot be asked so.
int DirectoryFileSystem::MayWrite(const std::string& name) {
  if (!IsHostFileName(name)) return -ENOENT;
  struct stat st;
  if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -ENOENT;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return 0;
  const uid_t user = ::geteuid();
  if (user == 0) return 1;
  if (::faccessat(dir_fd_, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) return 1;
  if (errno == EACCES || errno == EPERM) return 0;
  mode_t bit = S_IWOTH;
  if (st.st_uid == user) {
    bit = S_IWUSR;
  } else if (InGroup(st.st_gid)) {
    bit = S_IWGRP;
  }
  return (st.st_mode & bit) != 0 ? 1 : 0;
}

int DirectoryFileSystem::HasEntry(const std::string& name) {
  if (!IsHostFileName(name)) return 0;
  struct stat st;
  if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  return errno == ENOENT || errno == ENOTDIR ? 0 : -errno;
}

int DirectoryFileSystem::Open(const std::string& name, int flags, mode_t mode) {
  if (!IsHostFileName(name)) return -EINVAL;
  // Non-blocking so that a pipe planted under the name cannot hold the program up; only
  // regular files are used, so the flag changes nothing for what is kept open.
  int fd = RetryOnInterrupt([&] {
    return ::openat(dir_fd_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
  });
  if (fd < 0) return -errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -EACCES;
  }
  return fd;
}

ssize_t DirectoryFileSystem::Write(int fd, const void* data, std::size_t size) {
  ssize_t written = RetryOnInterrupt([&] { return ::write(fd, data, size); });
  return written < 0 ? -errno : written;
}

ssize_t DirectoryFileSystem::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, data, size, offset); });
  return got < 0 ? -errno : got;
}

// pwrite appends on a file opened for appending, so the flag is off for the one call.
ssize_t DirectoryFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -errno;
  if ((flags & O_APPEND) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0) return -errno;
  const ssize_t written = RetryOnInterrupt([&] { return ::pwrite(fd, data, size, offset); });
  const int error_number = errno;
  if ((flags & O_APPEND) != 0) ::fcntl(fd, F_SETFL, flags);
  return written < 0 ? -error_number : written;
}

off_t DirectoryFileSystem::Size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -errno;
  return st.st_size;
}

int DirectoryFileSystem::Truncate(int fd, off_t length) {
  int result = RetryOnInterrupt([&] { return ::ftruncate(fd, length); });
  return result < 0 ? -errno : 0;
}

int DirectoryFileSystem::Close(int fd) {
  // On this system the descriptor is gone even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) return -errno;
  return 0;
}

int DirectoryFileSystem::Sync(int fd) {
  // The data and the length, not the times: those are not needed to read the file back.
  int result = RetryOnInterrupt([&] { return ::fdatasync(fd); });
  return result < 0 ? -errno : 0;
}

// The hold is a lock on the open file, which the system gives up when the run ends however
// it ends. A run that clears dead runs' files takes the same lock for a moment before it
// removes one: when it was first, the file it removes is this one, and the hold says so.
int DirectoryFileSystem::HoldOpenFile(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? -ENOENT : -errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) return -errno;
  return st.st_nlink == 0 ? -ENOENT : 0;
}

int DirectoryFileSystem::RemoveUnheld(const std::string& name) {
  if (!IsHostFileName(name)) return -EINVAL;
  const int fd = RetryOnInterrupt([&] {
    return ::openat(dir_fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  });
  if (fd < 0) return -errno;
  // Only a regular file that no live run holds goes.
  struct stat st;
  const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  int result = unheld ? 0 : -errno;
  if (unheld && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) result = -EACCES;
  if (result == 0 && ::unlinkat(dir_fd_, name.c_str(), 0) != 0) result = -errno;
  ::close(fd);
  return result;
}

// The owner and group first: a change of owner may clear the mode's set-id bits; the access
// list before the mode, which it would change.
int DirectoryFileSystem::KeepOwnerAndMode(int fd, const std::string& name) {
  if (!IsHostFileName(name)) return -ENOENT;
  struct stat old_file;
  if (::fstatat(dir_fd_, name.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (!S_ISREG(old_file.st_mode)) return -ENOENT;
  struct stat new_file;
  if (::fstat(fd, &new_file) != 0) return -errno;
  if ((old_file.st_uid != new_file.st_uid || old_file.st_gid != new_file.st_gid) &&
      ::fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
    return errno == EPERM || errno == EINVAL ? -EPERM : -errno;
  }
  if (const int kept = KeepAccessList(dir_fd_, name, fd); kept < 0) return kept;
  if (::fchmod(fd, old_file.st_mode & 07777) != 0) return -errno;
  return 0;
}

// A name is renamed, not a descriptor: the open file is held by its lock all the while.
int DirectoryFileSystem::RenameHeld(int /*fd*/, const std::string& from, const std::string& to,
                                    bool replace) {
  return replace ? RenameReplace(from, to) : RenameNoReplace(from, to);
}

int DirectoryFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (!IsHostFileName(from) || !IsHostFileName(to)) return -EINVAL;
  if (::renameat2(dir_fd_, from.c_str(), dir_fd_, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
    return RenameByLink(dir_fd_, from, to);
  }
  return -errno;
}

int DirectoryFileSystem::RenameReplace(const std::string& from, const std::string& to) {
  if (!IsHostFileName(from) || !IsHostFileName(to)) return -EINVAL;
  if (::renameat(dir_fd_, from.c_str(), dir_fd_, to.c_str()) != 0) return -errno;
  return 0;
}

int DirectoryFileSystem::Unlink(const std::string& name) {
  if (!IsHostFileName(name)) return -EINVAL;
  if (::unlinkat(dir_fd_, name.c_str(), 0) != 0) return -errno;
  return 0;
}

int DirectoryFileSystem::SyncFolder() {
  int result = RetryOnInterrupt([&] { return ::fsync(dir_fd_); });
  return result < 0 ? -errno : 0;
}

int DirectoryFileSystem::LockFolder(bool wait) {
  // Once, not retried on EINTR: the caller handles the signal and asks again.
  if (::flock(dir_fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) return -errno;
  return 0;
}

void DirectoryFileSystem::UnlockFolder() { ::flock(dir_fd_, LOCK_UN); }

}  // namespace vellicor

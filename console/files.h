#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vellicor {

// One pass over a directory, read as it goes, so that a folder of any size costs no more
// memory than one name.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // 1 with the next name, 0 at the end, -errno when the directory cannot be read further;
  // kUnshowable for a file whose name the listing's text cannot hold (on Windows, one with
  // a character outside the PC character set), given with "?" for each character it lacks,
  // so that it can be matched and counted but is never taken for a name.
  static constexpr int kUnshowable = 2;
  // kHidden for a hidden file (a name starting with "."), in a listing of all files.
  static constexpr int kHidden = 3;
  virtual int Next(std::string& name) = 0;
};

// How a file system's names stand for the names on the disk where the system keeps them in
// UTF-16 (Windows): in the PC character set, as the screens type and show them, or in UTF-8,
// as the command line carries them. On Unix a name is its bytes either way.
enum class NameText { kPcCharacterSet, kUtf8 };

// File operations relative to one directory handle. Every call returns 0 (or a count, or a
// descriptor) on success and -errno on failure, so that a test realisation can fail any call
// with any errno. Names are bare names in that directory, used exactly as given.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int DirectoryHandle() const = 0;
  virtual NameText Names() const { return NameText::kPcCharacterSet; }

  // Regular files only (no directories, links, devices, pipes, sockets, no names starting
  // with "."), in directory order, as the listing is read.
  virtual int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) = 0;
  // The regular files whose names start with "." (the temporary files among them), in
  // directory order.
  virtual int ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) = 0;
  // Both in one pass, each hidden one given as kHidden, so that one reading of the folder
  // serves a search and the clearing of dead runs' files.
  virtual int ListAllFiles(std::unique_ptr<DirectoryListing>& listing) = 0;
  // 0 when the exact name is a regular file, kReadOnlyFile when it is one that nobody may
  // write (no write permission bit at all), -ENOENT (or another -errno) otherwise.
  static constexpr int kReadOnlyFile = 1;
  virtual int StatRegular(const std::string& name) = 0;
  // The same, where the name may also be a symbolic link that leads to a regular file (the
  // answer is then the target's).
  virtual int StatRegularThroughLink(const std::string& name) = 0;
  // 1 when this run may write the regular file of the exact name, 0 when it may not for any
  // reason (no write permission bit at all, whoever runs the program; a mode, owner or
  // access list that keeps this user out; on Windows the read-only attribute or the file's
  // security), -errno when that cannot be told (-ENOENT: no regular file has the name).
  virtual int MayWrite(const std::string& name) = 0;
  // 1 when anything at all has the exact name (a file, a link, a folder, a pipe, a device),
  // 0 when nothing has, -errno when it cannot be told. A link is not followed.
  virtual int HasEntry(const std::string& name) = 0;
  // The name as the folder spells it, where the system finds a name in any case (Windows):
  // "world.TRV" may be WORLD.TRV there. The name itself where it is the only spelling, or
  // where the folder holds nothing of that name.
  virtual std::string NameOnDisk(const std::string& name) { return name; }

  // open(2) flags and mode; never follows a symbolic link in the last component.
  virtual int Open(const std::string& name, int flags, mode_t mode) = 0;
  virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
  virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  // Writes at the offset, also on a file opened for appending; the count or -errno.
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) = 0;
  virtual off_t Size(int fd) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Close(int fd) = 0;
  // Puts what was written to the open file on the disk, and what it takes to read it back
  // (its length), before it returns, so that a power cut after it loses none of it. A failure
  // means some of it may be lost, and counts as a failed write.
  virtual int Sync(int fd) = 0;

  // Marks the open file as in use by this run until it is closed, so that no other run takes
  // it for a dead run's temporary file (RemoveUnheld). -ENOENT when such a run removed it
  // before the hold began; another failure means the file cannot be held here.
  virtual int HoldOpenFile(int fd) = 0;
  // Removes the file unless a live run holds it open (HoldOpenFile): -EWOULDBLOCK then, or
  // another -errno when that cannot be told, and the file stays.
  virtual int RemoveUnheld(const std::string& name) = 0;

  // Gives the open file (a new one about to take the name) the mode, owner and group of the
  // regular file of that name, and on Unix its access list (or none, as it had none): 0,
  // -ENOENT when no regular file has it, -EPERM when this run may not give it that owner,
  // group or access list (the new file is then not to take the name), another -errno when it
  // cannot be told. On Windows the owner and group, the file's own access entries (or its
  // whole list where it inherits none) and the attributes that hide it; -EPERM also where the
  // old file's security cannot be read or its list given.
  virtual int KeepOwnerAndMode(int fd, const std::string& name) = 0;
  // Renames the open file `from` (of descriptor `fd`) to `to` while it stays open and held
  // (HoldOpenFile), so that no run can take it for a dead run's between its last write and
  // its new name: never over anything when `replace` is false (-EEXIST), else as
  // RenameReplace. The file stays open under its new name.
  virtual int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) = 0;
  // Fails with -EEXIST when `to` exists: never replaces a file.
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Replaces `to`, even when it is a symbolic link (the link itself is replaced).
  virtual int RenameReplace(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& name) = 0;
  // The same for the directory's own entries: a name made, renamed or removed in it before
  // this call survives a power cut after it.
  virtual int SyncFolder() = 0;

  // An exclusive advisory lock on the directory itself, so that runs in one folder take
  // turns with its fixed names and the folder gains no file for it. With wait = false,
  // -EWOULDBLOCK when another run holds it; with wait = true it blocks, and a signal ends
  // the wait with -EINTR. Other errors: the directory cannot be locked here.
  virtual int LockFolder(bool wait) = 0;
  virtual void UnlockFolder() = 0;
  // A wait for the folder lock that leaves the caller free to read keys meanwhile: the
  // answer is a descriptor that becomes readable once the wait is over (LockFolder(false)
  // then tells whether the lock is had), or -errno when the wait cannot be watched so, and
  // LockFolder(true) is the way to wait. EndFolderWait ends it; a lock it took stays.
  virtual int BeginFolderWait() { return -ENOSYS; }
  virtual void EndFolderWait() {}
};

// The real file system, on a directory handle it owns.
class DirectoryFileSystem : public FileSystem {
 public:
  // Opens `path` as the directory; throws RunError when it cannot.
  explicit DirectoryFileSystem(const std::string& path, NameText names = NameText::kPcCharacterSet);
  ~DirectoryFileSystem() override;
  DirectoryFileSystem(const DirectoryFileSystem&) = delete;
  DirectoryFileSystem& operator=(const DirectoryFileSystem&) = delete;

  int DirectoryHandle() const override { return dir_fd_; }
  NameText Names() const override { return names_; }
  int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override;
  int ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) override;
  int ListAllFiles(std::unique_ptr<DirectoryListing>& listing) override;
  int StatRegular(const std::string& name) override;
  int StatRegularThroughLink(const std::string& name) override;
  int MayWrite(const std::string& name) override;
  int HasEntry(const std::string& name) override;
#ifdef _WIN32
  std::string NameOnDisk(const std::string& name) override;
#endif
  int Open(const std::string& name, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* data, std::size_t size) override;
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override;
  off_t Size(int fd) override;
  int Truncate(int fd, off_t length) override;
  int Close(int fd) override;
  int Sync(int fd) override;
  int HoldOpenFile(int fd) override;
  int RemoveUnheld(const std::string& name) override;
  int KeepOwnerAndMode(int fd, const std::string& name) override;
  int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int RenameReplace(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& name) override;
  int SyncFolder() override;
  int LockFolder(bool wait) override;
  void UnlockFolder() override;
#ifndef _WIN32
  int BeginFolderWait() override;
  void EndFolderWait() override;
#endif

 private:
  int dir_fd_ = -1;
  NameText names_;
#ifndef _WIN32
  // The helper process that waits for the lock on this directory handle, and the end of a
  // pipe that it leaves when it ends (unix_folder_wait.cpp).
  pid_t folder_waiter_ = -1;
  int folder_wait_fd_ = -1;
#else
  // The lock file's handle while this run holds the folder (win32_files.cpp).
  void* folder_lock_ = nullptr;
#endif
};

// Whether a name of the console may stand for a symbolic link to a regular file. Only the
// names given this rule are taken through a link; every other name refuses links.
enum class Links { kRefused, kFollowed };

// "*" and "?" matched without regard to case (ASCII letters).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// A name the host can hold in the current directory: not empty, not "." or "..", no "/"
// and no NUL.
bool IsHostFileName(std::string_view name);

}  // namespace vellicor

#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testing/file_system_wrapper.h"

namespace vellicor::testing {

// The operations a fault can be put on. kRename counts every rename, kWrite both writes.
enum class FileOp {
  kOpen,
  kWrite,
  kClose,
  kTruncate,
  kRename,
  kUnlink,
  kList,
  kStat,
  kRead,
  kSize,
  kSync,
  kSyncFolder,
  kListHidden,
  kHold,
  kRemoveUnheld,
  kMayWrite,
  kKeepOwner,
};
inline constexpr std::size_t kFileOpCount = static_cast<std::size_t>(FileOp::kKeepOwner) + 1;

// Forwards every call to a real file system and fails chosen calls with a chosen errno:
// the Nth call of an operation (counted from 1 since construction), every call from the
// Nth on, or writes once a byte budget is spent (a disk that fills up: the write that
// crosses the budget is short, the next ones fail; a write over the file's own bytes takes
// none of it).
class FaultyFileSystem : public FileSystemWrapper {
 public:
  explicit FaultyFileSystem(FileSystem& real) : FileSystemWrapper(real) {}

  void FailCall(FileOp op, int nth, int error_number);
  void FailCallsFrom(FileOp op, int nth, int error_number);
  void FailWritesAfter(std::size_t bytes, int error_number = ENOSPC);

  // How often the operation was called, failed calls included.
  int Calls(FileOp op) const { return calls_[Index(op)]; }

  int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override;
  int ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) override;
  int StatRegular(const std::string& name) override;
  int StatRegularThroughLink(const std::string& name) override;
  int MayWrite(const std::string& name) override;
  int HasEntry(const std::string& name) override;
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

 private:
  struct Fault {
    FileOp op;
    int nth;
    int error_number;
    bool onwards;
  };
  static std::size_t Index(FileOp op) { return static_cast<std::size_t>(op); }
  // Counts the call; the errno it is to fail with, or 0.
  int Check(FileOp op);
  // The size a write may have under the budget; 0 when the budget is spent.
  std::size_t Budgeted(std::size_t size) const;
  void Spend(ssize_t written);

  std::array<int, kFileOpCount> calls_{};
  std::vector<Fault> faults_;
  std::optional<std::size_t> write_budget_;
  int budget_error_ = ENOSPC;
};

}  // namespace vellicor::testing

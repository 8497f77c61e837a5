/*
 * Passes each call unchanged to the FileSystem given at construction and returns its answer as it
 * is. A derived class overrides the calls it wants to alter or observe and reaches the wrapped
 * object through target() or through the base version of the method, which come to the same thing.
 * Since a wrapper is itself a FileSystem, wrappers can be stacked, and the outermost one sees a
 * call first.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"

namespace vellicor::testing {

// Forwards every call to another file system. The tests' file systems derive from it and
// override only the calls they change.
class FileSystemWrapper : public FileSystem {
 public:
  // Only a reference is kept: the target is not owned and must outlive the wrapper.
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  int DirectoryHandle() const override { return target_.DirectoryHandle(); }
  NameText Names() const override { return target_.Names(); }
  // The target fills `listing`, so later reads of it go to the target's own object; an override
  // here sees only the start of a listing.
  int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override {
    return target_.ListRegularFiles(listing);
  }
  int ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) override {
    return target_.ListHiddenFiles(listing);
  }
  int StatRegular(const std::string& name) override { return target_.StatRegular(name); }
  int StatRegularThroughLink(const std::string& name) override {
    return target_.StatRegularThroughLink(name);
  }
  int MayWrite(const std::string& name) override { return target_.MayWrite(name); }
  int HasEntry(const std::string& name) override { return target_.HasEntry(name); }
  std::string NameOnDisk(const std::string& name) override { return target_.NameOnDisk(name); }
  int Open(const std::string& name, int flags, mode_t mode) override {
    return target_.Open(name, flags, mode);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return target_.Write(fd, data, size);
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    return target_.ReadAt(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    return target_.WriteAt(fd, data, size, offset);
  }
  off_t Size(int fd) override { return target_.Size(fd); }
  int Truncate(int fd, off_t length) override { return target_.Truncate(fd, length); }
  int Close(int fd) override { return target_.Close(fd); }
  int Sync(int fd) override { return target_.Sync(fd); }
  int HoldOpenFile(int fd) override { return target_.HoldOpenFile(fd); }
  int RemoveUnheld(const std::string& name) override { return target_.RemoveUnheld(name); }
  int KeepOwnerAndMode(int fd, const std::string& name) override {
    return target_.KeepOwnerAndMode(fd, name);
  }
  int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override {
    return target_.RenameHeld(fd, from, to, replace);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return target_.RenameNoReplace(from, to);
  }
  int RenameReplace(const std::string& from, const std::string& to) override {
    return target_.RenameReplace(from, to);
  }
  int Unlink(const std::string& name) override { return target_.Unlink(name); }
  int SyncFolder() override { return target_.SyncFolder(); }
  // The wrapper keeps no lock or wait state of its own, so a lock taken through it is the target's
  // lock.
  int LockFolder(bool wait) override { return target_.LockFolder(wait); }
  void UnlockFolder() override { target_.UnlockFolder(); }
  int BeginFolderWait() override { return target_.BeginFolderWait(); }
  void EndFolderWait() override { target_.EndFolderWait(); }

 protected:
  // Calls made through this skip the derived class's own overrides, so a lookup inside an override
  // is not counted or noted as a call of its own.
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace vellicor::testing

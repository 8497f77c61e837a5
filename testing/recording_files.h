#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/file_system_wrapper.h"

namespace vellicor::testing {

// What reached the file layer, in order: "NAME: write SIZE", "NAME: write SIZE at OFFSET",
// "NAME: truncate LENGTH", "NAME: sync", "NAME: close", "NAME: keep owner and mode of TO",
// "rename FROM to TO" (an open file renamed is NAME under its new name from then on),
// "folder: sync". Kept apart from the file
// system, so that it outlives a session's.
using FileCalls = std::vector<std::string>;

// The calls on the file of this name, without the name: "write 20", "sync", ...
std::vector<std::string> CallsOn(const FileCalls& calls, const std::string& name);

// Forwards every call and notes the ones that change a file or the folder.
class RecordingFileSystem : public FileSystemWrapper {
 public:
  RecordingFileSystem(FileSystem& target, std::shared_ptr<FileCalls> calls)
      : FileSystemWrapper(target), calls_(std::move(calls)) {}

  int Open(const std::string& name, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* data, std::size_t size) override;
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override;
  int Truncate(int fd, off_t length) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int KeepOwnerAndMode(int fd, const std::string& name) override;
  int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int RenameReplace(const std::string& from, const std::string& to) override;
  int SyncFolder() override;

 private:
  void Note(int fd, const std::string& what) { calls_->push_back(names_[fd] + ": " + what); }

  std::shared_ptr<FileCalls> calls_;
  std::map<int, std::string> names_;
};

}  // namespace vellicor::testing

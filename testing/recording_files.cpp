/*
 * Adds a line of text to a shared list for the calls it covers and passes them to the wrapped file
 * system. Open ties a descriptor to its name in names_, Note labels later calls with that name,
 * and Close drops the tie. Lines are added before the call is forwarded, so failed calls are
 * listed too, with the size asked for rather than the size written.
 */
#include "testing/recording_files.h"

namespace vellicor::testing {

std::vector<std::string> CallsOn(const FileCalls& calls, const std::string& name) {
  // The colon keeps "A" from matching "AB: sync", while "A: write 20" gives "write 20".
  const std::string prefix = name + ": ";
  std::vector<std::string> on;
  for (const std::string& call : calls) {
    if (call.starts_with(prefix)) on.push_back(call.substr(prefix.size()));
  }
  return on;
}

int RecordingFileSystem::Open(const std::string& name, int flags, mode_t mode) {
  const int fd = FileSystemWrapper::Open(name, flags, mode);
  if (fd >= 0) names_[fd] = name;
  return fd;
}

ssize_t RecordingFileSystem::Write(int fd, const void* data, std::size_t size) {
  Note(fd, "write " + std::to_string(size));
  return FileSystemWrapper::Write(fd, data, size);
}

ssize_t RecordingFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  Note(fd, "write " + std::to_string(size) + " at " + std::to_string(offset));
  return FileSystemWrapper::WriteAt(fd, data, size, offset);
}

int RecordingFileSystem::Truncate(int fd, off_t length) {
  Note(fd, "truncate " + std::to_string(length));
  return FileSystemWrapper::Truncate(fd, length);
}

int RecordingFileSystem::Sync(int fd) {
  Note(fd, "sync");
  return FileSystemWrapper::Sync(fd);
}

int RecordingFileSystem::Close(int fd) {
  Note(fd, "close");
  // Dropped after the note, which needs the name, and before the close, after which the number may
  // be given to another file.
  names_.erase(fd);
  return FileSystemWrapper::Close(fd);
}

int RecordingFileSystem::KeepOwnerAndMode(int fd, const std::string& name) {
  Note(fd, "keep owner and mode of " + name);
  return FileSystemWrapper::KeepOwnerAndMode(fd, name);
}

int RecordingFileSystem::RenameHeld(int fd, const std::string& from, const std::string& to,
                                    bool replace) {
  calls_->push_back("rename " + from + " to " + to);
  const int result = FileSystemWrapper::RenameHeld(fd, from, to, replace);
  // Only a rename that worked moves the name; after a failed one, later notes on fd keep the old
  // name.
  if (result == 0) names_[fd] = to;
  return result;
}

int RecordingFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  calls_->push_back("rename " + from + " to " + to);
  return FileSystemWrapper::RenameNoReplace(from, to);
}

int RecordingFileSystem::RenameReplace(const std::string& from, const std::string& to) {
  calls_->push_back("rename " + from + " to " + to);
  return FileSystemWrapper::RenameReplace(from, to);
}

int RecordingFileSystem::SyncFolder() {
  calls_->push_back("folder: sync");
  return FileSystemWrapper::SyncFolder();
}

}  // namespace vellicor::testing

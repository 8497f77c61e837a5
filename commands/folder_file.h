#pragma once

// A file named on the command line: its folder, opened through the console's file system,
// and its bare name there.

#include <memory>
#include <optional>
#include <string>

#include "console/files.h"
#include "console/run_error.h"

namespace vellicor {

struct FolderFile {
  std::unique_ptr<FileSystem> folder;
  std::string name;
};

// The folder of `path` and the name in it, or the error text when the folder cannot be
// opened.
struct OpenedFolderFile {
  std::optional<FolderFile> file;
  std::string error;
};
OpenedFolderFile OpenFolderFile(const std::string& path);

// The text of the error report for a failed file operation.
std::string FileErrorText(int error_number, FileAction action);

// Reads a file front to back in chunks, so that no file costs more memory than one chunk.
class FileInput {
 public:
  explicit FileInput(FileSystem& files) : files_(files) {}
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // The error text when the name is no regular file that can be opened for reading.
  std::optional<std::string> Open(const std::string& name);
  // The next bytes, empty at the end; the error text when the file cannot be read on.
  std::optional<std::string> Read(std::string_view& chunk);

 private:
  FileSystem& files_;
  int fd_ = -1;
  off_t offset_ = 0;
  std::string buffer_;
};

// A file named on the command line, opened for reading, its folder kept with it.
class NamedFileInput {
 public:
  // The error text, "PATH: why", when the folder or the file cannot be opened.
  std::optional<std::string> Open(const std::string& path);
  FileInput& input() { return *input_; }

 private:
  std::unique_ptr<FileSystem> folder_;
  std::optional<FileInput> input_;  // goes before the folder it reads from
};

}  // namespace vellicor

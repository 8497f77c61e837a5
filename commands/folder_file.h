#pragma once

// A file named on the command line: its folder, opened through the console's file system,
// and its bare name there.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/run_error.h"

namespace vellicor {

struct FolderFile {
  std::unique_ptr<FileSystem> folder;
  std::string name;
  std::string folder_path;  // as the path gave it, "." for a bare name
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

// Reads a file front to back in chunks, so that no file costs more memory than one chunk. On
// Unix the name is followed through a link, and a pipe is read as it comes; a folder or a
// device is refused with what it is.
class FileInput {
 public:
  explicit FileInput(FileSystem& files) : files_(&files) {}
  // Standard input, read as it comes.
  struct StandardInput {};
  explicit FileInput(StandardInput);
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // The error text when the name is nothing that can be opened and read as a `what` ("a
  // question file", "a bank").
  std::optional<std::string> Open(const std::string& name, std::string_view what = kQuestionFile);
  // The next bytes, empty at the end; the error text when the file cannot be read on.
  std::optional<std::string> Read(std::string_view& chunk);
  // Whether the file can also be read at offsets (a regular file, not a pipe), and then its
  // size when it was opened.
  bool random_access() const { return random_access_; }
  std::uint64_t size() const { return size_; }
  // Fills `into` from `offset`, apart from the reading front to back; the error text when
  // the bytes cannot be had.
  std::optional<std::string> ReadAt(std::uint64_t offset, std::span<char> into);

  static constexpr std::string_view kQuestionFile = "a question file";
  static constexpr std::string_view kBank = "a bank";

 private:
  FileSystem* files_ = nullptr;  // none for standard input
  int fd_ = -1;
  bool sequential_ = false;  // read as it comes, not at an offset: a pipe, standard input
  bool owned_ = false;       // opened here, closed here
  off_t offset_ = 0;
  bool random_access_ = false;
  std::uint64_t size_ = 0;
  std::string buffer_;
};

// Feeds the reader the whole file, chunk by chunk, and finishes it; the error text when the
// file cannot be read on.
template <typename Reader>
std::optional<std::string> ReadThrough(FileInput& input, Reader& reader) {
  for (std::string_view chunk;;) {
    if (auto error = input.Read(chunk)) return error;
    if (chunk.empty()) break;
    reader.Feed(chunk);
  }
  reader.Finish();
  return std::nullopt;
}

// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// A file named on the command line, opened for reading, its folder kept with it; "-" is
// standard input.
class NamedFileInput {
 public:
  // The error text, "PATH: why", when the folder or the file cannot be opened.
  std::optional<std::string> Open(const std::string& path,
                                  std::string_view what = FileInput::kQuestionFile);
  FileInput& input() { return *input_; }

 private:
  std::unique_ptr<FileSystem> folder_;  // none for standard input
  std::optional<FileInput> input_;      // goes before the folder it reads from
};

}  // namespace vellicor

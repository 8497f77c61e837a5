#pragma once

// A file that appears whole or not at all: written under a hidden temporary name beside it,
// then renamed into place.

#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"

namespace vellicor {

class NewFile {
 public:
  NewFile(FileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // The error text when the temporary file cannot be made.
  std::optional<std::string> Create();
  void Write(std::string_view bytes);
  // Puts the file in place, replacing one of its name only when asked; the error text when
  // it cannot (the temporary file is gone then).
  std::optional<std::string> Commit(bool replace);

 private:
  std::optional<std::string> Flush();
  void Discard();

  FileSystem& files_;
  std::string name_;
  std::string temporary_;
  int fd_ = -1;
  std::string buffer_;
  int write_error_ = 0;
};

}  // namespace vellicor

#include "commands/folder_file.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

namespace vellicor {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string FileErrorText(int error_number, FileAction action) {
  return std::string(ErrorText(static_cast<int>(CodeFromErrno(error_number, action))));
}

OpenedFolderFile OpenFolderFile(const std::string& path) {
  const std::size_t cut = path.find_last_of(kSeparators);
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  OpenedFolderFile opened;
  try {
    opened.file = FolderFile{std::make_unique<DirectoryFileSystem>(folder, NameText::kUtf8),
                             cut == std::string::npos ? path : path.substr(cut + 1)};
  } catch (const RunError& error) {
    opened.error = std::string(ErrorText(static_cast<int>(error.code())));
  }
  return opened;
}

FileInput::~FileInput() {
  if (fd_ >= 0) files_.Close(fd_);
}

std::optional<std::string> FileInput::Open(const std::string& name) {
  // Looked for as the screens look for a file: a directory, device or link is none.
  if (!IsHostFileName(name)) return FileErrorText(ENOENT, FileAction::kSearch);
  const int stat = files_.StatRegular(name);
  if (stat < 0) return FileErrorText(-stat, FileAction::kSearch);
  fd_ = files_.Open(name, O_RDONLY, 0);
  if (fd_ < 0) return FileErrorText(-fd_, FileAction::kOpen);
  buffer_.resize(kChunkSize);
  return std::nullopt;
}

std::optional<std::string> FileInput::Read(std::string_view& chunk) {
  const ssize_t got = files_.ReadAt(fd_, buffer_.data(), buffer_.size(), offset_);
  if (got < 0) return FileErrorText(static_cast<int>(-got), FileAction::kOpen);
  offset_ += got;
  chunk = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
  return std::nullopt;
}

std::optional<std::string> NamedFileInput::Open(const std::string& path) {
  OpenedFolderFile opened = OpenFolderFile(path);
  if (!opened.file) return path + ": " + opened.error;
  folder_ = std::move(opened.file->folder);
  input_.emplace(*folder_);
  if (auto error = input_->Open(opened.file->name)) return path + ": " + *error;
  return std::nullopt;
}

}  // namespace vellicor

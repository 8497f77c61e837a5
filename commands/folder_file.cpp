/*
 * Opens a file by its name within a folder and reads it, either chunk by chunk or at a given
 * offset. A path is split into folder and name, the folder is opened, and the input then works
 * through it; standard input skips all that. Failures come back as text, and an empty optional
 * means success.
 */
#include "commands/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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
  // The separator stays with the folder, so "/a.ttf" gives "/" and "a.ttf" rather than an empty
  // folder. A bare "a.ttf" gives ".", and "dir/" gives an empty name.
  const std::size_t cut = path.find_last_of(kSeparators);
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  OpenedFolderFile opened;
  try {
    opened.file = FolderFile{std::make_unique<DirectoryFileSystem>(folder, NameText::kUtf8),
                             cut == std::string::npos ? path : path.substr(cut + 1), folder};
  } catch (const RunError& error) {
    opened.error = std::string(ErrorText(static_cast<int>(error.code())));
  }
  return opened;
}

FileInput::~FileInput() {
  // Standard input is never marked as owned and stays open. A sequential descriptor came straight
  // from the system; the others were opened by files_ and go back to it.
  if (fd_ >= 0 && owned_) {
    if (sequential_) {
      ::close(fd_);
    } else {
      files_->Close(fd_);
    }
  }
}

FileInput::FileInput(StandardInput) : fd_(0), sequential_(true) { buffer_.resize(kChunkSize); }

#ifdef _WIN32

std::optional<std::string> FileInput::Open(const std::string& name, std::string_view) {
  // Looked for as the screens look for a file: a directory or device is none.
  if (!IsHostFileName(name)) return FileErrorText(ENOENT, FileAction::kSearch);
  const int stat = files_->StatRegular(name);
  if (stat < 0) return FileErrorText(-stat, FileAction::kSearch);
  fd_ = files_->Open(name, O_RDONLY, 0);
  if (fd_ < 0) return FileErrorText(-fd_, FileAction::kOpen);
  owned_ = true;
  // A size that cannot be had is no error: the file just isn't marked for random access.
  if (const off_t size = files_->Size(fd_); size >= 0) {
    random_access_ = true;
    size_ = static_cast<std::uint64_t>(size);
  }
  buffer_.resize(kChunkSize);
  return std::nullopt;
}

#else

std::optional<std::string> FileInput::Open(const std::string& name, std::string_view what) {
  // The name holds no "/" by now; "." and ".." are folders, refused as such below.
  if (name.empty()) return FileErrorText(ENOENT, FileAction::kSearch);
  // Only read, so a link may be followed; what is written is never written through one.
  const int fd = ::openat(files_->DirectoryHandle(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileErrorText(errno, FileAction::kSearch);
  struct stat status {};
  // Asked of the descriptor, not the name, so the answer is about the very file that will be read.
  if (::fstat(fd, &status) != 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    ::close(fd);
    return FileErrorText(error, FileAction::kOpen);
  }
  std::string refused;
  if (S_ISDIR(status.st_mode)) refused = "is a folder, not ";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) refused = "is a device, not ";
  if (!refused.empty()) {
    ::close(fd);
    return refused.append(what);
  }
  // Set only after the checks: the refusals above close the descriptor themselves, and the
  // destructor must not close it again.
  fd_ = fd;
  owned_ = true;
  sequential_ = true;
  // A pipe passes the checks but can only be read in order, as pread fails on it.
  random_access_ = S_ISREG(status.st_mode);
  size_ = static_cast<std::uint64_t>(status.st_size);
  buffer_.resize(kChunkSize);
  return std::nullopt;
}

#endif

// The chunk points into buffer_, so the next Read overwrites it. An empty chunk means the end; a
// short one does not.
std::optional<std::string> FileInput::Read(std::string_view& chunk) {
  ssize_t got = 0;
  if (sequential_) {
    do {
#ifdef _WIN32
      got = ::_read(fd_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
#else
      got = ::read(fd_, buffer_.data(), buffer_.size());
#endif
    } while (got < 0 && errno == EINTR);
    if (got < 0) got = -errno;
  } else {
    got = files_->ReadAt(fd_, buffer_.data(), buffer_.size(), offset_);
  }
  if (got < 0) return FileErrorText(static_cast<int>(-got), FileAction::kOpen);
  offset_ += got;
  chunk = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
  return std::nullopt;
}

// Fills the whole span or fails, perhaps with part of it written. If 100 bytes are wanted at 500
// and 60 arrive, the next turn asks for 40 at 560. offset_ is left alone, so Read goes on from
// where it was.
std::optional<std::string> FileInput::ReadAt(std::uint64_t offset, std::span<char> into) {
  while (!into.empty()) {
    ssize_t got = 0;
#ifdef _WIN32
    got = files_->ReadAt(fd_, into.data(), into.size(), static_cast<off_t>(offset));
#else
    do {
      got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) got = -errno;
#endif
    if (got < 0) return FileErrorText(static_cast<int>(-got), FileAction::kOpen);
    // The file was cut short since it was opened.
    if (got == 0) return FileErrorText(EIO, FileAction::kOpen);
    offset += static_cast<std::uint64_t>(got);
    into = into.subspan(static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

std::optional<std::string> NamedFileInput::Open(const std::string& path, std::string_view what) {
  if (path == kStandardInputName) {
    input_.emplace(FileInput::StandardInput{});
    return std::nullopt;
  }
  OpenedFolderFile opened = OpenFolderFile(path);
  if (!opened.file) return path + ": " + opened.error;
  // The input works through this folder, so it moves into the member before the input is built;
  // left in the local, it would be gone on return.
  folder_ = std::move(opened.file->folder);
  input_.emplace(*folder_);
  if (auto error = input_->Open(opened.file->name, what)) return path + ": " + *error;
  return std::nullopt;
}

}  // namespace vellicor

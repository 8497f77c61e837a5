/*
 * Keeps the first bytes of a stream, up to a bound, on disk and reads ranges of them back. Append
 * calls Make while nothing is kept yet, then adds to the file through Write; ReadAt serves only
 * ranges that lie within kept_. A failure in any of them is put in error_, after which appends are
 * only counted and reads refused. Windows and Unix have their own bodies for these steps, under
 * the same rules.
 */
#include "commands/spool_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "console/win32_api.h"
#include "console/win32_names.h"
#else
#include <unistd.h>
#endif

#include "commands/folder_file.h"

namespace vellicor {

namespace {

std::string SpoolError(int error_number, const std::string& folder = "") {
  return "the workbook cannot be kept in a temporary file" +
         (folder.empty() ? std::string() : " in " + folder) + ": " +
         FileErrorText(error_number, FileAction::kWrite);
}

}  // namespace

void SpoolFile::Append(std::string_view bytes) {
  // Counted before any return, so that size() stays the full length past the bound and after an
  // error.
  size_ += bytes.size();
  if (error_ || kept_ >= most_) return;
  // The check above keeps most_ - kept_ from wrapping. With most_ 10 and kept_ 8, five bytes are
  // cut to two, while size_ has grown by five.
  if (bytes.size() > most_ - kept_)
    bytes = bytes.substr(0, static_cast<std::size_t>(most_ - kept_));
  if (kept_ == 0 && !Make()) return;
  if (Write(bytes)) kept_ += bytes.size();
}

#ifdef _WIN32

SpoolFile::~SpoolFile() {
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
}

// In the user's temporary folder, deleted by the system when its last handle closes, which
// it also does for a run that dies.
bool SpoolFile::Make() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"vel", 0, name) == 0) {
    error_ = SpoolError(ErrnoFromWin32(::GetLastError()));
    return false;
  }
  // GetTempFileNameW, given 0, has already created the file to claim its name, so this must open
  // over an existing one.
  const HANDLE handle =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Taken before DeleteFileW, which may change the last error.
    error_ = SpoolError(ErrnoFromWin32(::GetLastError()));
    ::DeleteFileW(name);
    return false;
  }
  handle_ = handle;
  return true;
}

bool SpoolFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!::WriteFile(static_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()),
                     &wrote, nullptr)) {
      error_ = SpoolError(ErrnoFromWin32(::GetLastError()));
      return false;
    }
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool SpoolFile::ReadAt(std::uint64_t offset, std::span<char> into) {
  // Testing the offset first keeps kept_ - offset from wrapping. With 100 bytes kept, 10 at offset
  // 90 are read and 11 refused; such a refusal leaves error_ unset.
  if (error_ || offset > kept_ || into.size() > kept_ - offset) return false;
  while (!into.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(handle_), into.data(), static_cast<DWORD>(into.size()),
                    &got, &at) ||
        got == 0) {
      error_ = SpoolError(got == 0 ? EIO : ErrnoFromWin32(::GetLastError()));
      return false;
    }
    offset += got;
    into = into.subspan(got);
  }
  return true;
}

#else

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

// In $TMPDIR (or /tmp), its name removed at once where the system cannot make a file without
// one.
bool SpoolFile::Make() {
  const char* given = std::getenv("TMPDIR");
  const std::string folder = given != nullptr && *given != '\0' ? given : "/tmp";
#ifdef O_TMPFILE
  // Where this open fails, as on a file system without O_TMPFILE, mkstemp is tried, and only its
  // error is told.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
#endif
  std::string name = folder + "/vellicor-workbook.XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    error_ = SpoolError(errno, folder);
    return false;
  }
  ::unlink(name.c_str());
  return true;
}

bool SpoolFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_ = SpoolError(wrote < 0 ? errno : ENOSPC);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool SpoolFile::ReadAt(std::uint64_t offset, std::span<char> into) {
  if (error_ || offset > kept_ || into.size() > kept_ - offset) return false;
  while (!into.empty()) {
    const ssize_t got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // The range lies within kept_, so an end of file here means that bytes written earlier are
    // gone; pread sets no errno for it.
    if (got <= 0) {
      error_ = SpoolError(got < 0 ? errno : EIO);
      return false;
    }
    offset += static_cast<std::uint64_t>(got);
    into = into.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

#endif

}  // namespace vellicor

// The file system over Win32, relative to one directory handle, with names in the PC
// character set. Every name is used under the folder's literal path, so a name is a file of
// that name and never a device ("con", "nul") or another spelling of it.

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "console/files.h"
#include "console/run_error.h"
#include "console/win32_api.h"
#include "console/win32_names.h"
#include "console/win32_security.h"

namespace vellicor {

namespace {

// What the directory listing leaves out: the PC's rule for ordinary files, and names that
// start with "." as on Unix (the built-in copy's temporary file is one).
constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT |
                               FILE_ATTRIBUTE_DEVICE;
// What no rename may take for a file of the name: a hidden or system file is one.
constexpr DWORD kNoFile =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A rename returns only once it is on the disk, as a folder cannot be synced here.
constexpr DWORD kMoveOnDisk = MOVEFILE_WRITE_THROUGH;

int LastError() { return -ErrnoFromWin32(::GetLastError()); }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The literal path of a dialogue name in the folder; empty when the name cannot be one.
std::wstring PathOf(int dir_fd, NameText names, const std::string& name) {
  if (!IsHostFileName(name)) return {};
  const auto wide = WideName(name, names);
  if (!wide) return {};
  std::wstring folder = FolderOf(dir_fd);
  if (folder.empty()) return {};
  if (folder.back() != L'\\') folder += L'\\';
  return folder + *wide;
}

DWORD Disposition(int flags) {
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) return CREATE_NEW;
    return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD Access(int flags) {
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
      return GENERIC_WRITE;
    case O_RDWR:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

// The answer about one name by its attributes: ordinary files only, read-only ones told.
int OrdinaryFileAnswer(DWORD attributes) {
  if ((attributes & kNotOrdinary) != 0) return -ENOENT;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? FileSystem::kReadOnlyFile : 0;
}

// Windows will not replace or delete a read-only file, where Unix asks only the folder: the
// attribute goes first, as a file of the folder may be replaced or removed whatever its own
// permission (the dialogue's delete asks about that itself). False when it was not the
// reason, the error of the first try kept.
bool WithoutReadOnly(const std::wstring& path) {
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      !::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(error);
    return false;
  }
  return true;
}

// A name with characters outside the PC character set, "?" for each of them; none for a
// name that holds a control code, which is no name of the folder at all.
std::optional<std::string> Unshowable(std::wstring_view name) {
  std::string shown;
  for (const wchar_t c : name) {
    if (c < 0x20) return std::nullopt;
    const auto pc = PcName(std::wstring_view(&c, 1));
    shown += pc ? *pc : std::string("?");
  }
  return shown;
}

// Which files a search gives: the ordinary ones, the hidden ones of names that start with "."
// (the temporary files; a hidden attribute does not matter there), or both.
enum class Listed { kOrdinary, kHidden, kAll };

// One search over the folder, read as it goes.
class OrdinaryFileListing : public DirectoryListing {
 public:
  OrdinaryFileListing(NameText names, Listed listed) : names_(names), listed_(listed) {}
  ~OrdinaryFileListing() override {
    if (search_ != INVALID_HANDLE_VALUE) ::FindClose(search_);
  }
  OrdinaryFileListing(const OrdinaryFileListing&) = delete;
  OrdinaryFileListing& operator=(const OrdinaryFileListing&) = delete;

  int Start(const std::wstring& pattern) {
    search_ = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found_, FindExSearchNameMatch,
                                 nullptr, 0);
    if (search_ != INVALID_HANDLE_VALUE) return 0;
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return LastError();
    ended_ = true;
    return 0;
  }

  int Next(std::string& name) override {
    while (!ended_) {
      const WIN32_FIND_DATAW entry = found_;
      if (!::FindNextFileW(search_, &found_)) {
        if (::GetLastError() != ERROR_NO_MORE_FILES) return LastError();
        ended_ = true;
      }
      const bool hidden = entry.cFileName[0] == L'.';
      if (listed_ != Listed::kAll && hidden != (listed_ == Listed::kHidden)) continue;
      const DWORD refused = hidden ? kNotOrdinary & ~FILE_ATTRIBUTE_HIDDEN : kNotOrdinary;
      if ((entry.dwFileAttributes & refused) != 0) continue;
      if (auto named = NameIn(entry.cFileName, names_)) {
        name = std::move(*named);
        return listed_ == Listed::kAll && hidden ? kHidden : 1;
      }
      // A name outside the PC character set cannot be typed or shown: it is not offered,
      // only counted.
      if (auto shown = Unshowable(entry.cFileName); shown && !hidden) {
        name = std::move(*shown);
        return kUnshowable;
      }
    }
    return 0;
  }

 private:
  NameText names_;
  HANDLE search_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found_{};
  bool ended_ = false;
  Listed listed_;
};

int ListFolder(int dir_fd, NameText names, Listed listed,
               std::unique_ptr<DirectoryListing>& listing) {
  listing.reset();
  std::wstring folder = FolderOf(dir_fd);
  if (folder.empty()) return LastError();
  if (folder.back() != L'\\') folder += L'\\';
  auto found = std::make_unique<OrdinaryFileListing>(names, listed);
  const int result = found->Start(folder + L"*");
  if (result < 0) return result;
  listing = std::move(found);
  return 0;
}

}  // namespace

DirectoryFileSystem::DirectoryFileSystem(const std::string& path, NameText names) : names_(names) {
  std::wstring wide;
  if (names == NameText::kUtf8) {
    wide = WideFromUtf8(path).value_or(std::wstring());
  } else {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    wide.assign(static_cast<std::size_t>(length > 1 ? length - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  }
  // Shared for every use, so that the folder stays free to work in; a handle on it, not its
  // name, so that it is this folder for as long as the program runs.
  HANDLE handle = ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowErrno(-LastError(), FileAction::kOpen);
  dir_fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (dir_fd_ < 0) {
    ::CloseHandle(handle);
    ThrowErrno(EMFILE, FileAction::kOpen);
  }
}

DirectoryFileSystem::~DirectoryFileSystem() {
  UnlockFolder();
  if (dir_fd_ >= 0) ::_close(dir_fd_);
}

int DirectoryFileSystem::ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListFolder(dir_fd_, names_, Listed::kOrdinary, listing);
}

int DirectoryFileSystem::ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListFolder(dir_fd_, names_, Listed::kHidden, listing);
}

int DirectoryFileSystem::ListAllFiles(std::unique_ptr<DirectoryListing>& listing) {
  return ListFolder(dir_fd_, names_, Listed::kAll, listing);
}

int DirectoryFileSystem::StatRegular(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -ENOENT;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  return OrdinaryFileAnswer(data.dwFileAttributes);
}

int DirectoryFileSystem::StatRegularThroughLink(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -ENOENT;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  // The name itself must be one the listing would show; what it leads to, an ordinary file.
  const DWORD own = data.dwFileAttributes & ~FILE_ATTRIBUTE_REPARSE_POINT;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || OrdinaryFileAnswer(own) < 0) {
    return OrdinaryFileAnswer(data.dwFileAttributes);
  }
  HANDLE target = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk_file =
      ::GetFileType(target) == FILE_TYPE_DISK && ::GetFileInformationByHandle(target, &info);
  ::CloseHandle(target);
  return disk_file ? OrdinaryFileAnswer(info.dwFileAttributes) : -ENOENT;
}

// The read-only attribute, or a file whose security keeps this user from writing it; a hidden
// or system file is answered for too, as a rename over its name would replace it.
int DirectoryFileSystem::MayWrite(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -ENOENT;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return LastError();
  if ((data.dwFileAttributes & kNoFile) != 0) return -ENOENT;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return 0;
  // The security asked before any opening, as an open for writing need not tell: wine grants it
  // whatever the list says. A security that cannot be read is left to the open.
  HANDLE secured = ::CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (secured != INVALID_HANDLE_VALUE) {
    const int granted = SecurityGrantsWriting(secured);
    ::CloseHandle(secured);
    if (granted == 0) return 0;
  }
  HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    return 1;
  }
  // Open elsewhere without sharing is no answer about this user: the replace will tell.
  const DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return 1;
  return error == ERROR_ACCESS_DENIED ? 0 : -ErrnoFromWin32(error);
}

int DirectoryFileSystem::HasEntry(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return 0;
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return 1;
  const int error_number = LastError();
  return error_number == -ENOENT ? 0 : error_number;
}

std::string DirectoryFileSystem::NameOnDisk(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return name;
  // The path of the open file is the folder's own spelling (a search for the exact name
  // gives the name as asked under wine).
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return name;
  wchar_t final_path[MAX_PATH + 1];
  const DWORD length = ::GetFinalPathNameByHandleW(file, final_path, MAX_PATH + 1,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  ::CloseHandle(file);
  if (length == 0 || length > MAX_PATH) return name;
  const std::wstring_view spelled(final_path, length);
  const std::size_t cut = spelled.rfind(L'\\');
  return NameIn(spelled.substr(cut == std::wstring_view::npos ? 0 : cut + 1), names_)
      .value_or(name);
}

int DirectoryFileSystem::Open(const std::string& name, int flags, mode_t /*mode*/) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -EINVAL;
  // A link is opened as itself and then refused, never followed. A file made new may be
  // renamed through its handle (RenameHeld) while no other run can delete it.
  const DWORD made_new = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) ? DELETE : 0;
  HANDLE handle = ::CreateFileW(path.c_str(), Access(flags) | made_new,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, Disposition(flags),
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    ::CloseHandle(handle);
    return -EACCES;
  }
  // The run-time's append flag makes every write go to the end, as O_APPEND does on Unix.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   (flags & O_APPEND) != 0 ? _O_APPEND : 0);
  if (fd < 0) {
    ::CloseHandle(handle);
    return -EMFILE;
  }
  return fd;
}

ssize_t DirectoryFileSystem::Write(int fd, const void* data, std::size_t size) {
  // The run-time's appending moves to the end and then writes, two steps between which
  // another run's record could land; every write holds the file's write lock, a byte far
  // beyond any end, so that the two steps are one for the runs. It blocks no reader.
  OVERLAPPED lock_byte{};
  lock_byte.Offset = 0xFFFFFFFEu;
  lock_byte.OffsetHigh = 0x7FFFFFFFu;
  const HANDLE handle = HandleOf(fd);
  const bool locked = ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock_byte) != 0;
  const int written = ::_write(fd, data, static_cast<unsigned>(size));
  const int error_number = errno;
  if (locked) ::UnlockFileEx(handle, 0, 1, 0, &lock_byte);
  return written < 0 ? -error_number : written;
}

ssize_t DirectoryFileSystem::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (!::ReadFile(HandleOf(fd), data, static_cast<DWORD>(size), &got, &at)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : LastError();
  }
  return static_cast<ssize_t>(got);
}

// WriteFile at an offset writes there whatever the run-time's append flag says.
ssize_t DirectoryFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD wrote = 0;
  if (!::WriteFile(HandleOf(fd), data, static_cast<DWORD>(size), &wrote, &at)) return LastError();
  return static_cast<ssize_t>(wrote);
}

off_t DirectoryFileSystem::Size(int fd) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(HandleOf(fd), &size)) return LastError();
  return static_cast<off_t>(size.QuadPart);
}

int DirectoryFileSystem::Truncate(int fd, off_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!::SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end)) {
    return LastError();
  }
  return 0;
}

int DirectoryFileSystem::Close(int fd) { return ::_close(fd) != 0 ? -errno : 0; }

int DirectoryFileSystem::Sync(int fd) {
  if (!::FlushFileBuffers(HandleOf(fd))) return LastError();
  return 0;
}

// Every file is opened without delete sharing, so an open handle alone holds it: the system
// refuses to delete it until the handle is closed, which it does when the run ends.
int DirectoryFileSystem::HoldOpenFile(int /*fd*/) { return 0; }

int DirectoryFileSystem::RemoveUnheld(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -EINVAL;
  if (::DeleteFileW(path.c_str())) return 0;
  return ::GetLastError() == ERROR_SHARING_VIOLATION ? -EWOULDBLOCK : LastError();
}

// The new file is given the old one's security and the attributes that hide it, through its
// handle before it takes the name. A security this run may not read is one it cannot keep.
int DirectoryFileSystem::KeepOwnerAndMode(int fd, const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -ENOENT;
  HANDLE old_file = ::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old_file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED) return -ErrnoFromWin32(error);
    // A folder opens so too.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNoFile) != 0 ? -ENOENT : -EPERM;
  }
  BY_HANDLE_FILE_INFORMATION info;
  int result = -ENOENT;
  if (::GetFileType(old_file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(old_file, &info) &&
      (info.dwFileAttributes & kNoFile) == 0) {
    result = KeepSecurityAndAttributes(old_file, HandleOf(fd));
  }
  ::CloseHandle(old_file);
  return result;
}

// Through the handle, which the run keeps open without delete sharing: no other run can
// delete the file between its last write and its new name. The handle is then flushed, as a
// move with MOVEFILE_WRITE_THROUGH would be.
int DirectoryFileSystem::RenameHeld(int fd, const std::string& from, const std::string& to,
                                    bool replace) {
  const std::wstring new_path = PathOf(dir_fd_, names_, to);
  if (PathOf(dir_fd_, names_, from).empty() || new_path.empty()) return -EINVAL;
  const std::size_t bytes =
      offsetof(FILE_RENAME_INFO, FileName) + (new_path.size() + 1) * sizeof(wchar_t);
  std::unique_ptr<std::byte[]> block(new std::byte[bytes]());
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(new_path.size() * sizeof(wchar_t));
  std::wmemcpy(info->FileName, new_path.c_str(), new_path.size() + 1);
  const HANDLE handle = HandleOf(fd);
  const auto rename = [&] {
    return ::SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(bytes)) !=
           0;
  };
  if (!rename() && !(replace && WithoutReadOnly(new_path) && rename())) return LastError();
  ::FlushFileBuffers(handle);
  return 0;
}

int DirectoryFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  const std::wstring old_path = PathOf(dir_fd_, names_, from);
  const std::wstring new_path = PathOf(dir_fd_, names_, to);
  if (old_path.empty() || new_path.empty()) return -EINVAL;
  // Without MOVEFILE_REPLACE_EXISTING an existing file is never replaced.
  if (!::MoveFileExW(old_path.c_str(), new_path.c_str(), kMoveOnDisk)) return LastError();
  return 0;
}

int DirectoryFileSystem::RenameReplace(const std::string& from, const std::string& to) {
  const std::wstring old_path = PathOf(dir_fd_, names_, from);
  const std::wstring new_path = PathOf(dir_fd_, names_, to);
  if (old_path.empty() || new_path.empty()) return -EINVAL;
  const auto replace = [&] {
    return ::MoveFileExW(old_path.c_str(), new_path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | kMoveOnDisk) != 0;
  };
  if (!replace() && !(WithoutReadOnly(new_path) && replace())) return LastError();
  return 0;
}

int DirectoryFileSystem::Unlink(const std::string& name) {
  const std::wstring path = PathOf(dir_fd_, names_, name);
  if (path.empty()) return -EINVAL;
  const auto remove = [&] { return ::DeleteFileW(path.c_str()) != 0; };
  if (!remove() && !(WithoutReadOnly(path) && remove())) return LastError();
  return 0;
}

// Windows has no call that syncs a folder's entries; its renames are made with
// MOVEFILE_WRITE_THROUGH instead, which returns only when the move is on the disk.
int DirectoryFileSystem::SyncFolder() { return 0; }

// The folder's lock is a file opened by one run alone, named by the folder's identity (its
// volume and its number there), not by a path, so that every run in the folder finds the same
// one whatever way it came there; it lies in the folder for temporary files, so the folder
// gains no file for it. Its handle is inherited by the programs the run starts, so that a
// run that ends while its archiver works leaves the folder held until the archiver ends too
// (ownership of a mutex dies with its run). The file goes with its last handle.
namespace {

std::wstring FolderLockPath(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(folder, &info)) return {};
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(std::size(temp)), temp);
  if (length == 0 || length > MAX_PATH) return {};
  wchar_t name[64];
  std::swprintf(name, std::size(name), L"vellicor-folder-%08lx-%08lx%08lx.lock",
                info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  return std::wstring(temp, length) + name;
}

HANDLE OpenFolderLock(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, &inherited, OPEN_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// Another run (or a program it left) has the file open, or it is on its way out: then the
// file is still there.
bool HeldByAnother(DWORD error, const std::wstring& path) {
  return error == ERROR_SHARING_VIOLATION ||
         (error == ERROR_ACCESS_DENIED &&
          ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

}  // namespace

int DirectoryFileSystem::LockFolder(bool wait) {
  if (folder_lock_ != nullptr) return 0;
  const std::wstring path = FolderLockPath(HandleOf(dir_fd_));
  if (path.empty()) return LastError();
  // A wait is told of every change of names in the folder of the lock; the one it waits for
  // is the lock file's going. Watched before each try, so that no going is missed.
  HANDLE changes = INVALID_HANDLE_VALUE;
  if (wait) {
    const std::wstring folder = path.substr(0, path.rfind(L'\\') + 1);
    changes = ::FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (changes == INVALID_HANDLE_VALUE) return LastError();
  }
  int result = 0;
  for (;;) {
    HANDLE lock = OpenFolderLock(path);
    if (lock != INVALID_HANDLE_VALUE) {
      folder_lock_ = lock;
      break;
    }
    const DWORD error = ::GetLastError();
    if (!HeldByAnother(error, path)) {
      result = -ErrnoFromWin32(error);
      break;
    }
    if (!wait) {
      result = -EWOULDBLOCK;
      break;
    }
    if (::WaitForSingleObject(changes, INFINITE) != WAIT_OBJECT_0 ||
        !::FindNextChangeNotification(changes)) {
      result = LastError();
      break;
    }
  }
  if (changes != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(changes);
  return result;
}

void DirectoryFileSystem::UnlockFolder() {
  if (folder_lock_ != nullptr) ::CloseHandle(folder_lock_);
  folder_lock_ = nullptr;
}

}  // namespace vellicor

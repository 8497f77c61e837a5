// The stand-in archiver of the Windows build, on zlib, run as "zip.exe" like the other one:
//
//   zip -ex GAME SOURCE
//
// writes GAME as a new ZIP archive holding SOURCE under its own name, deflated at the highest
// level, with SOURCE's time stamp. The archive is written to a new temporary file beside GAME
// (a dot, "trv" and six characters) and renamed over GAME only when it is complete and synced,
// and removed otherwise, so a failed run writes no game file (an older file of that name stays
// as it was). The rename is on the disk before the run ends (the folder synced on Unix, the
// move written through on Windows), so a power cut leaves the older game file or the whole new
// one (a folder that cannot be synced fails the run with the new game file in place). The
// same exit statuses:
// 0 done, 1 failed (one line on standard error), 2 wrong arguments, 3 failed for want of
// room for the game file (a full disk or quota, a file-size limit; the line too).

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "archiver/zip_writer.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "console/codepage437.h"
#include "console/win32_api.h"
#include "console/win32_names.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;
// The game file could not be written for want of room: the disk or the quota is full, or a
// file-size limit stopped it. The program that runs the archiver may say so.
constexpr int kDiskFullStatus = 3;
constexpr int kTemporaryAttempts = 100;

std::string Text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

#ifdef _WIN32

// Names in the PC character set, as the trivia game reads them; one that it cannot hold goes
// in UTF-8, with the flag that says so.
vellicor::ZipEntry NameOf(const fs::path& file, std::string& bytes) {
  bytes.clear();
  for (const wchar_t c : file.filename().wstring()) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (auto byte = vellicor::UnicodeToCp437(c)) {
      bytes += static_cast<char>(*byte);
    } else {
      bytes = Text(file.filename());
      return {bytes, true, {}, {}};
    }
  }
  return {bytes, false, {}, {}};
}

// A bare name of the current folder as the program names its files: under the folder's
// literal path, so that a name such as CON.TRV is a file of that name, never the device.
fs::path InFolder(const fs::path& name) {
  if (name.has_root_path() || name.has_parent_path()) return name;
  HANDLE handle = ::CreateFileW(L".", FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return name;
  const int folder_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (folder_fd < 0) {
    ::CloseHandle(handle);
    return name;
  }
  std::wstring folder = vellicor::FolderOf(folder_fd);
  ::_close(folder_fd);
  if (folder.empty()) return name;
  if (folder.back() != L'\\') folder += L'\\';
  return fs::path(folder + name.wstring());
}

// What the archiver needs to know of a file, asked of Windows itself, so that nothing of the
// run-time stands between the literal path and the file system.
struct FileFacts {
  bool exists = false;
  bool plain = false;  // an ordinary file on the disk (a link is taken as what it leads to)
  bool link = false;
  std::time_t modified = 0;
};

std::time_t UnixTime(const FILETIME& time) {
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ULL;  // 1970 in 100 ns from 1601
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<std::time_t>((ticks - kUnixEpoch) / 10000000ULL);
}

FileFacts FactsOf(const fs::path& path, std::error_code& error) {
  FileFacts facts;
  WIN32_FILE_ATTRIBUTE_DATA own;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &own)) {
    const DWORD why = ::GetLastError();
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) {
      error = std::error_code(vellicor::ErrnoFromWin32(why), std::generic_category());
    }
    return facts;
  }
  facts.exists = true;
  facts.link = (own.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info)) {
    facts.plain = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    facts.modified = UnixTime(info.ftLastWriteTime);
  }
  ::CloseHandle(handle);
  return facts;
}

void RemoveFile(const fs::path& path) { ::DeleteFileW(path.c_str()); }

int OpenNew(const fs::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size));
}
int CloseFile(int fd) { return ::_close(fd); }
// Through FlushFileBuffers.
int SyncFile(int fd) { return ::_commit(fd); }
std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

// Replaces `game`; returns only when the move is on the disk, as Windows cannot sync a folder.
std::error_code PutInPlace(const fs::path& temporary, const fs::path& game) {
  if (::MoveFileExW(temporary.c_str(), game.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return {vellicor::ErrnoFromWin32(::GetLastError()), std::generic_category()};
}

#else

// The name's bytes as they are.
vellicor::ZipEntry NameOf(const fs::path& file, std::string& bytes) {
  bytes = file.filename().string();
  return {bytes, false, {}, {}};
}

fs::path InFolder(const fs::path& name) { return name; }

struct FileFacts {
  bool exists = false;
  bool plain = false;  // a regular file (a link is taken as what it leads to)
  bool link = false;
  std::time_t modified = 0;
};

FileFacts FactsOf(const fs::path& path, std::error_code& error) {
  FileFacts facts;
  const fs::file_status own = fs::symlink_status(path, error);
  if (error || !fs::exists(own)) {
    if (error == std::errc::no_such_file_or_directory) error.clear();
    return facts;
  }
  facts.exists = true;
  facts.link = fs::is_symlink(own);
  std::error_code ignored;
  facts.plain = fs::is_regular_file(fs::status(path, ignored));
  if (!facts.plain) return facts;
  const fs::file_time_type modified = fs::last_write_time(path, error);
  if (error) return facts;
  const auto seconds =
      std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(modified));
  facts.modified = std::chrono::system_clock::to_time_t(seconds);
  return facts;
}

void RemoveFile(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

int OpenNew(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int CloseFile(int fd) { return ::close(fd); }
int SyncFile(int fd) { return ::fsync(fd); }
std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

// Replaces `game`, then syncs the folder, so that the new name survives a power cut.
std::error_code PutInPlace(const fs::path& temporary, const fs::path& game) {
  std::error_code error;
  fs::rename(temporary, game, error);
  if (error) return error;
  const fs::path folder = game.has_parent_path() ? game.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) error = {errno, std::generic_category()};
  if (fd >= 0) ::close(fd);
  return error;
}

#endif

int Fail(const std::string& program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
  return kFailureStatus;
}

bool MeansNoRoom(int error_number) {
  return error_number == ENOSPC || error_number == EFBIG
#ifdef EDQUOT
         || error_number == EDQUOT
#endif
      ;
}

// Writes `bytes` to a file of a new name beside `game`; that name, or the empty path with
// errno set.
fs::path WriteTemporary(const fs::path& game, const std::string& bytes) {
  int fd = -1;
  fs::path temporary;
  const auto seed =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    // Short, so that any name the folder can hold for the game file leaves room for it.
    char name[16];
    std::snprintf(name, sizeof name, ".trv%06x",
                  (seed + static_cast<unsigned>(attempt)) & 0xFFFFFFu);
    temporary = game.parent_path() / name;
    fd = OpenNew(temporary);
    if (fd < 0 && errno != EEXIST) return {};
  }
  if (fd < 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto put = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  int error_number = done == bytes.size() ? 0 : (errno != 0 ? errno : ENOSPC);
  // On the disk before it takes the game file's name.
  if (error_number == 0 && SyncFile(fd) != 0) error_number = errno;
  if (CloseFile(fd) != 0 || error_number != 0) {
    const int why = error_number != 0 ? error_number : errno;
    RemoveFile(temporary);
    errno = why;
    return {};
  }
  return temporary;
}

// GAME and SOURCE as the arguments give them; the messages name them so.
int Pack(const std::string& program, const fs::path& game_name, const fs::path& source_name) {
  const fs::path game = InFolder(game_name);
  const fs::path source = InFolder(source_name);
  const std::string cannot_read = "cannot read " + Text(source_name) + ": ";
  std::error_code error;
  const FileFacts facts = FactsOf(source, error);
  if (error) return Fail(program, cannot_read + error.message());
  if (!facts.exists) return Fail(program, cannot_read + std::strerror(ENOENT));
  if (!facts.plain) return Fail(program, cannot_read + "not a file");

  std::ifstream in(source, std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(in), {});
  if (!in.good() && !in.eof()) return Fail(program, cannot_read + std::strerror(errno));

  std::string name;
  vellicor::ZipEntry entry = NameOf(source, name);
  entry.content = content;
  entry.stamp = vellicor::DosStampOf(LocalTime(facts.modified));
  const std::string archive = vellicor::ZipOneEntry(entry);
  if (archive.empty()) return Fail(program, "cannot add " + Text(source) + ": too large");

  const std::string cannot_write = "cannot write " + Text(game_name) + ": ";
  // A pipe or a device under the game file's name is nothing to replace.
  const FileFacts target = FactsOf(game, error);
  if (target.exists && !target.plain && !target.link)
    return Fail(program, cannot_write + "not a file");
  const fs::path temporary = WriteTemporary(game, archive);
  if (temporary.empty()) {
    const int error_number = errno;
    const int status = Fail(program, cannot_write + std::strerror(error_number));
    return MeansNoRoom(error_number) ? kDiskFullStatus : status;
  }
  error = PutInPlace(temporary, game);
  if (error) {
    RemoveFile(temporary);
    return Fail(program, cannot_write + error.message());
  }
  return 0;
}

int Run(const std::vector<fs::path>& argv) {
  const std::string program = argv.empty() ? "zip" : Text(argv[0]);
  if (argv.size() != 4 || argv[1] != "-ex" || argv[2].empty() || argv[3].empty()) {
    std::fprintf(stderr, "usage: %s -ex GAME SOURCE\n", program.c_str());
    return kUsageStatus;
  }
  return Pack(program, argv[2], argv[3]);
}

// Only a failure to get memory for the file or the archive can escape.
int RunCatching(const std::vector<fs::path>& argv) {
  try {
    return Run(argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip: %s\n", e.what());
    return kFailureStatus;
  }
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-16, so that every name arrives exactly.
int wmain(int argc, wchar_t** argv) { return RunCatching({argv, argv + argc}); }
#else
int main(int argc, char** argv) {
  // A write beyond the file-size limit is an ordinary failure.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunCatching({argv, argv + argc});
}
#endif

// The stand-in archiver that the program runs as "zip.exe":
//
//   zip -ex GAME SOURCE
//
// writes GAME as a new ZIP archive holding SOURCE under its own name, deflated at the highest
// level, with SOURCE's time stamp. The archive is made in memory and written to a temporary
// file beside GAME (a dot, "trv" and six random characters, so that any name the folder can
// hold for GAME leaves room for it), which is renamed into place only when it is complete.
// The temporary file is synced before the rename and the folder after it, so that a power
// cut leaves the older game file or the whole new one. On every failure, and when a hang-up,
// terminate or interrupt signal ends it, the temporary file is removed, so a failed run writes
// no game file (an older file of that name stays as it was) and leaves nothing behind; only a
// folder that cannot be synced after the rename leaves the new game file in place.
// A write beyond the file-size limit is an ordinary failure. Exit status: 0 done, 1 failed (one
// line on standard error), 2 wrong arguments, 3 failed for want of room for the game file (a
// full disk or quota, a file-size limit; the line too).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;
// The game file could not be written for want of room: the disk or the quota is full, or a
// file-size limit stopped it. The program that runs the archiver may say so.
constexpr int kDiskFullStatus = 3;
constexpr zip_uint32_t kHighestLevel = 9;
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT};

// The temporary file's path while it exists, for the signal handler.
char g_temporary[4096] = {};
volatile std::sig_atomic_t g_temporary_exists = 0;

void RemoveTemporaryAndEnd(int signal) {
  if (g_temporary_exists != 0) ::unlink(g_temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Holds the ending signals back while the temporary file's state changes, so that the
// handler never sees a name that is not, or no longer, the temporary file.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void InstallSignalHandlers() {
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

int Fail(const char* program, const std::string& why) {
  std::fputs(program, stderr);
  std::fputs(": ", stderr);
  std::fputs(why.c_str(), stderr);
  std::fputc('\n', stderr);
  return kFailureStatus;
}

bool MeansNoRoom(int error_number) {
  return error_number == ENOSPC || error_number == EFBIG || error_number == EDQUOT;
}

// A failure to write the game file, with the errno of the failing call.
int FailWriting(const char* program, const std::string& why, int error_number) {
  const int status = Fail(program, why);
  return MeansNoRoom(error_number) ? kDiskFullStatus : status;
}

// The name the file goes under in the archive: its own name, without the folder.
std::string OwnName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The temporary file beside `game`, readable as a new file would be; -1 with errno set.
int CreateTemporary(const std::string& game) {
  const std::string pattern = FolderOf(game) + ".trvXXXXXX";
  if (pattern.size() >= sizeof g_temporary) {
    errno = ENAMETOOLONG;
    return -1;
  }
  EndingSignalsHeld held;
  std::memcpy(g_temporary, pattern.c_str(), pattern.size() + 1);
  const int fd = ::mkstemp(g_temporary);
  if (fd < 0) return -1;
  g_temporary_exists = 1;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

void RemoveTemporary() {
  EndingSignalsHeld held;
  if (g_temporary_exists != 0) ::unlink(g_temporary);
  g_temporary_exists = 0;
}

// Renames the finished temporary file over `game`; false with errno set.
bool PutInPlace(const std::string& game) {
  EndingSignalsHeld held;
  if (::rename(g_temporary, game.c_str()) != 0) return false;
  g_temporary_exists = 0;
  return true;
}

// Syncs the folder that holds `game`, so that its new name survives a power cut; false with
// errno set.
bool SyncFolder(const std::string& game) {
  const std::string folder = FolderOf(game);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error_number = errno;
  ::close(fd);
  errno = error_number;
  return synced;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;  // a write that takes nothing
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Copies the finished in-memory archive to `fd`; false with `why` set, and errno where a write
// failed.
bool WriteArchive(zip_source_t* buffer, int fd, std::string& why) {
  if (zip_source_open(buffer) != 0) {
    why = zip_error_strerror(zip_source_error(buffer));
    return false;
  }
  char chunk[65536];
  bool written = true;
  for (;;) {
    const zip_int64_t got = zip_source_read(buffer, chunk, sizeof chunk);
    if (got < 0) {
      why = zip_error_strerror(zip_source_error(buffer));
      written = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(fd, chunk, static_cast<std::size_t>(got))) {
      why = std::strerror(errno);
      written = false;
      break;
    }
  }
  const int error_number = errno;
  zip_source_close(buffer);
  errno = error_number;
  return written;
}

// Builds the archive of `source` into `buffer`; false with `why` set.
bool BuildArchive(zip_source_t* buffer, const std::string& source, time_t stamp, std::string& why) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    why = "cannot write: " + std::string(zip_error_strerror(&error));
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  // Kept past zip_close and zip_discard, which would free it, so that the archive can be read
  // back; the caller frees it.
  zip_source_keep(buffer);
  auto give_up = [&](const std::string& what) {
    why = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    return false;
  };

  // A length of -1 reads the file to its end.
  zip_source_t* data = zip_source_file(archive, source.c_str(), 0, -1);
  if (data == nullptr) return give_up("cannot read " + source);
  const zip_int64_t index = zip_file_add(archive, OwnName(source).c_str(), data, 0);
  if (index < 0) {
    zip_source_free(data);
    return give_up("cannot add " + source);
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kHighestLevel) != 0 ||
      zip_file_set_mtime(archive, entry, stamp, 0) != 0)
    return give_up("cannot add " + source);
  if (zip_close(archive) != 0) return give_up("cannot read " + source);
  return true;
}

int Pack(const char* program, const std::string& game, const std::string& source) {
  struct stat info;
  if (::stat(source.c_str(), &info) != 0)
    return Fail(program, "cannot read " + source + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(program, "cannot read " + source + ": not a file");

  // A pipe or a device under the game file's name is nothing to replace.
  struct stat target;
  if (::lstat(game.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode))
    return Fail(program, "cannot write " + game + ": not a file");

  const int fd = CreateTemporary(game);
  if (fd < 0) {
    const int error_number = errno;
    return FailWriting(program, "cannot write " + game + ": " + std::strerror(errno), error_number);
  }

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  std::string why = "out of memory";
  int error_number = ENOMEM;
  bool done = false;
  if (buffer != nullptr) {
    if (!BuildArchive(buffer, source, info.st_mtime, why)) {
      zip_source_free(buffer);
      ::close(fd);
      RemoveTemporary();
      return Fail(program, why);
    }
    done = WriteArchive(buffer, fd, why);
    error_number = errno;
    zip_source_free(buffer);
  }
  if (done && ::fsync(fd) != 0) {
    error_number = errno;
    why = std::strerror(errno);
    done = false;
  }
  if (::close(fd) != 0 && done) {
    error_number = errno;
    why = std::strerror(errno);
    done = false;
  }
  if (done && !PutInPlace(game)) {
    error_number = errno;
    why = std::strerror(errno);
    done = false;
  }
  if (!done) {
    RemoveTemporary();
    return FailWriting(program, "cannot write " + game + ": " + why, error_number);
  }
  // The new game file stands in place; without the folder synced it may not stay there.
  if (!SyncFolder(game)) return Fail(program, "cannot write " + game + ": " + std::strerror(errno));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "zip";
  if (argc != 4 || std::string_view(argv[1]) != "-ex" || *argv[2] == '\0' || *argv[3] == '\0') {
    std::fputs("usage: ", stderr);
    std::fputs(program, stderr);
    std::fputs(" -ex GAME SOURCE\n", stderr);
    return kUsageStatus;
  }
  InstallSignalHandlers();
  return Pack(program, argv[2], argv[3]);
}

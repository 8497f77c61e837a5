// Preloaded into a run of the built program, it holds the run at one call until the test lets
// it go, so that another run can be started at exactly that point. VELLICOR_HOLD_AT names the
// call: "rename" (the rename of one of the program's temporary files, made before it) or
// "append" (the first read of a file opened for appending: the open has taken the file's size
// by then, and the record is not yet written). The run then opens
// VELLICOR_HOLD_REACHED for writing and writes a byte to it, and waits for a byte on
// VELLICOR_HOLD_RELEASE; both are FIFOs the test made (CallHold, call_hold.h). Only the first
// such call is held.

// The calls are defined here; a hardened build's inline checking versions of them would be
// definitions too.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> g_held{false};
std::atomic<int> g_appended_fd{-1};

bool HoldsAt(const char* call) {
  const char* at = std::getenv("VELLICOR_HOLD_AT");
  return at != nullptr && std::strcmp(at, call) == 0 && !g_held.exchange(true);
}

void Hold() {
  const char* reached = std::getenv("VELLICOR_HOLD_REACHED");
  const char* release = std::getenv("VELLICOR_HOLD_RELEASE");
  if (reached == nullptr || release == nullptr) return;
  char byte = 'h';
  if (const int fd = ::open(reached, O_WRONLY | O_CLOEXEC); fd >= 0) {
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
  }
  if (const int fd = ::open(release, O_RDONLY | O_CLOEXEC); fd >= 0) {
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
  }
}

bool IsTemporary(const char* name) { return std::strncmp(name, ".vellicor-", 10) == 0; }

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int OpenAt(const char* symbol, int dir_fd, const char* path, int flags, mode_t mode) {
  using Open = int (*)(int, const char*, int, ...);
  const int fd = Next<Open>(symbol)(dir_fd, path, flags, mode);
  if (fd >= 0 && (flags & O_APPEND) != 0 && !g_held.load()) g_appended_fd.store(fd);
  return fd;
}

ssize_t ReadAt(const char* symbol, int fd, void* data, size_t size, off_t offset) {
  using Read = ssize_t (*)(int, void*, size_t, off_t);
  if (fd == g_appended_fd.load() && HoldsAt("append")) Hold();
  return Next<Read>(symbol)(fd, data, size, offset);
}

}  // namespace

extern "C" {

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  using Rename = int (*)(int, const char*, int, const char*, unsigned);
  static const Rename next = Next<Rename>("renameat2");
  if (IsTemporary(from) && HoldsAt("rename")) Hold();
  return next(from_dir, from, to_dir, to, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  using Rename = int (*)(int, const char*, int, const char*);
  static const Rename next = Next<Rename>("renameat");
  if (IsTemporary(from) && HoldsAt("rename")) Hold();
  return next(from_dir, from, to_dir, to);
}

int openat(int dir_fd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  return OpenAt("openat", dir_fd, path, flags, mode);
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  return OpenAt("openat64", dir_fd, path, flags, mode);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  return ReadAt("pread", fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  return ReadAt("pread64", fd, data, size, offset);
}

}  // extern "C"

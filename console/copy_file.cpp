#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "console/command.h"

namespace vellicor {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

// A temporary name beside the destination; starts with "." so that no search sees it.
int CreateTemporary(FileSystem& files, std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int fd = files.Open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd != -EEXIST) return fd;
  }
  return -EEXIST;
}

bool CopyBytes(FileSystem& files, int from_fd, int to_fd) {
  std::string chunk(kCopyChunk, '\0');
  off_t offset = 0;
  for (;;) {
    ssize_t got = files.ReadAt(from_fd, chunk.data(), chunk.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
    while (!rest.empty()) {
      ssize_t put = files.Write(to_fd, rest.data(), rest.size());
      if (put <= 0) return false;
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
  }
}

// Copies `from` to a temporary file and renames it over `to`; false when no copy came of it.
bool CopyThroughTemporary(FileSystem& files, const std::string& from, const std::string& to) {
  int from_fd = files.Open(from, O_RDONLY, 0);
  if (from_fd < 0) return false;
  std::string temporary;
  int to_fd = CreateTemporary(files, temporary);
  if (to_fd < 0) {
    files.Close(from_fd);
    return false;
  }
  bool copied = CopyBytes(files, from_fd, to_fd);
  files.Close(from_fd);
  // On the disk before it takes the name, so that a power cut leaves the old file or the
  // whole copy under it, never a copy cut short.
  if (copied && files.Sync(to_fd) < 0) copied = false;
  if (files.Close(to_fd) < 0) copied = false;
  // The finished copy takes the destination's name in one step; a link planted under that
  // name is replaced, never written through.
  if (copied && files.RenameReplace(temporary, to) == 0) {
    // A folder that cannot keep the new name may lose it: that is no copy either.
    return files.SyncFolder() == 0;
  }
  files.Unlink(temporary);
  return false;
}

}  // namespace

void CopyFile(FileSystem& files, const std::string& from, const std::string& to) {
  if (!IsHostFileName(to)) return;
  if (!CopyThroughTemporary(files, from, to) && from != to) {
    // What stood under the destination's name is replaced even when no copy came of it: an
    // old destination left in place would pass for the copy.
    files.Unlink(to);
  }
}

}  // namespace vellicor

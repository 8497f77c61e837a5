#include <fcntl.h>

#include <string>
#include <string_view>

#include "console/command.h"
#include "console/whole_file.h"

namespace vellicor {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

// Copies `from` to a whole file that takes the name `to`; false when no copy came of it.
bool CopyThroughTemporary(FileSystem& files, const std::string& from, const std::string& to) {
  const int from_fd = files.Open(from, O_RDONLY, 0);
  if (from_fd < 0) return false;
  WholeFile copy(files);
  bool copied = !copy.Create();
  std::string chunk(kCopyChunk, '\0');
  for (off_t offset = 0; copied;) {
    const ssize_t got = files.ReadAt(from_fd, chunk.data(), chunk.size(), offset);
    if (got <= 0) {
      copied = got == 0;
      break;
    }
    offset += got;
    copied = !copy.Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  files.Close(from_fd);
  if (!copied) return false;
  // The finished copy takes the destination's name in one step; a link planted under that
  // name is replaced, never written through. A folder that cannot keep the new name may lose
  // it: that is no copy either.
  return !copy.Commit(to, Replace::kAnything);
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

/*
 * Writes text to a C stream and reports failures as errno values.
 */
#include "console/text_sink.h"

#include <cerrno>

namespace vellicor {

namespace {

int ErrnoOrIo() { return errno != 0 ? errno : EIO; }

}  // namespace

int StreamSink::Write(std::string_view text) {
  // Cleared first, so a failure that sets no errno gives EIO, not a stale value.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size()) return 0;
  return ErrnoOrIo();
}

int StreamSink::Flush() {
  errno = 0;
  if (std::fflush(stream_) != 0) return ErrnoOrIo();
  return std::ferror(stream_) ? EIO : 0;
}

}  // namespace vellicor

#include "console/win32_console_text.h"

#include <fcntl.h>
#include <io.h>

namespace vellicor {

namespace {

std::wstring Wide(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

// How many bytes a sequence with this first byte has; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char first) {
  if (first >= 0xF0 && first <= 0xF4) return 4;
  if (first >= 0xE0) return first <= 0xEF ? 3 : 1;
  if (first >= 0xC2) return 2;
  return 1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::wstring Utf8Pieces::Take(std::string_view bytes) {
  pending_.append(bytes);
  // The last sequence begun: whole, or kept for the next piece.
  std::size_t start = pending_.size();
  while (start > 0 && pending_.size() - start < 3 &&
         IsContinuation(static_cast<unsigned char>(pending_[start - 1]))) {
    --start;
  }
  std::size_t whole = pending_.size();
  if (start > 0) {
    const std::size_t lead = start - 1;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(pending_[lead]));
    if (length > 1 && pending_.size() - lead < length) whole = lead;
  }
  std::wstring wide = Wide(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
  return wide;
}

std::wstring Utf8Pieces::Finish() {
  std::wstring wide = Wide(pending_);
  pending_.clear();
  return wide;
}

ConsoleTextStream::ConsoleTextStream(HANDLE handle) {
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return;
  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) return;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_BINARY);
  stream_ = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (stream_ == nullptr) {
    if (fd >= 0) {
      ::_close(fd);
    } else {
      ::CloseHandle(write_end);
    }
    ::CloseHandle(read_end);
    return;
  }
  writer_ = std::thread([handle, read_end] {
    Utf8Pieces pieces;
    const auto show = [handle](const std::wstring& text) {
      DWORD written = 0;
      if (!text.empty()) {
        ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      }
    };
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      show(pieces.Take(std::string_view(chunk, got)));
    }
    show(pieces.Finish());
    ::CloseHandle(read_end);
  });
}

ConsoleTextStream::~ConsoleTextStream() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (writer_.joinable()) writer_.join();
}

}  // namespace vellicor

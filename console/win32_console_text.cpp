/*
 * Turns UTF-8 that comes in pieces into UTF-16 for a console window. SinkFor chooses between this
 * and a stream's plain bytes; ConsoleSink passes each write through Utf8Pieces, which holds back a
 * cut last character, and Show writes the rest. The destructor still writes what is held, so the
 * handle must outlive the sink.
 */
#include "console/win32_console_text.h"

#include <algorithm>
#include <cerrno>

#include "console/utf8.h"

namespace vellicor {

namespace {

std::wstring Wide(std::string_view bytes) {
  // MultiByteToWideChar fails on a size of 0.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring Utf8Pieces::Take(std::string_view bytes) {
  pending_.append(bytes);
  // The last sequence begun, kept for the next piece while the rest may still complete it.
  std::size_t whole = pending_.size();
  // A sequence has at most 4 bytes, so a cut one began within the last 3: of "Caf\xC3", "Caf" goes
  // out and \xC3 stays.
  for (std::size_t start = pending_.size() - std::min<std::size_t>(pending_.size(), 3);
       start < pending_.size(); ++start) {
    const Utf8Sequence sequence = DecodeUtf8(std::string_view(pending_).substr(start));
    if (sequence.kind == Utf8Sequence::Kind::kIncomplete && sequence.could_be == sequence.length) {
      whole = start;
      break;
    }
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

ConsoleSink::~ConsoleSink() { Show(pieces_.Finish()); }

int ConsoleSink::Write(std::string_view text) { return Show(pieces_.Take(text)); }

int ConsoleSink::Show(const std::wstring& text) {
  // The console may take a long text in parts.
  for (std::size_t shown = 0; shown < text.size();) {
    DWORD written = 0;
    std::size_t part = std::min<std::size_t>(text.size() - shown, 1 << 14);
    // A pair of surrogates stays in one part.
    if (part > 1 && shown + part < text.size() && text[shown + part - 1] >= 0xD800 &&
        text[shown + part - 1] <= 0xDBFF)
      --part;
    const auto size = static_cast<DWORD>(part);
    // A success that wrote nothing counts as a failure, or the loop would never end.
    if (!::WriteConsoleW(console_, text.data() + shown, size, &written, nullptr) || written == 0)
      return EIO;
    shown += written;
  }
  return 0;
}

std::unique_ptr<TextSink> SinkFor(HANDLE handle, std::FILE* stream) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which sends those to the stream.
  if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode))
    return std::make_unique<ConsoleSink>(handle);
  return std::make_unique<StreamSink>(stream);
}

}  // namespace vellicor

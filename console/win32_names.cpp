/*
 * Converts text and names between the program's bytes and the UTF-16 of Windows, turns a folder
 * descriptor into a path, and maps Windows error codes to errno values. Names have two byte forms,
 * chosen by NameText: code page 437, converted one character at a time by lookup, and UTF-8,
 * converted by the system. Name conversions in both forms refuse codes below 0x20, while WideText
 * lets them through. PlainFolderOf builds on FolderOf and takes its prefix off again.
 */
#include "console/win32_names.h"

#include <io.h>

#include <cerrno>

#include "console/codepage437.h"

namespace vellicor {

namespace {

constexpr char16_t kFirstNonAscii = 0x80;
constexpr char16_t kFirstPrintable = 0x20;
constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";
constexpr std::wstring_view kLiteralUncPrefix = L"\\\\?\\UNC\\";

}  // namespace

std::wstring WideText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) {
    // A plain char may be signed, and the byte 0x81 would then compare as negative and miss the
    // lookup that makes it U+00FC.
    const auto byte = static_cast<unsigned char>(c);
    wide += static_cast<wchar_t>(byte < kFirstNonAscii ? byte : Cp437ToUnicode(byte));
  }
  return wide;
}

std::optional<std::wstring> WideName(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < kFirstPrintable) return std::nullopt;
  }
  return WideText(name);
}

std::optional<std::string> PcName(std::wstring_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (const wchar_t c : name) {
    if (c < kFirstPrintable) return std::nullopt;
    if (c < kFirstNonAscii) {
      bytes += static_cast<char>(c);
    } else if (const auto byte = UnicodeToCp437(static_cast<char32_t>(c))) {
      bytes += static_cast<char>(*byte);
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

std::optional<std::wstring> WideFromUtf8(std::string_view text) {
  // MultiByteToWideChar fails for a size of 0, which would make an empty text look like bad UTF-8.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  // The first call only measures: the bytes C3 BC give a length of 1. With the size passed in, no
  // terminator is counted.
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::optional<std::wstring> WideName(std::string_view name, NameText text) {
  if (text == NameText::kPcCharacterSet) return WideName(name);
  for (const char c : name) {
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so one below 0x20 is itself
    // a control code.
    if (static_cast<unsigned char>(c) < kFirstPrintable) return std::nullopt;
  }
  return WideFromUtf8(name);
}

std::optional<std::string> NameIn(std::wstring_view name, NameText text) {
  if (text == NameText::kPcCharacterSet) return PcName(name);
  for (const wchar_t c : name) {
    if (c < kFirstPrintable) return std::nullopt;
  }
  return Utf8FromWide(name);
}

std::wstring FolderOf(int dir_fd) {
  // The descriptor still owns this handle, so it is not closed here.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(dir_fd));
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    // On success the length leaves out the terminator; when the buffer is too small it is the size
    // needed, terminator included. A path of 300 characters gives 301 for the first buffer of 260,
    // then 300 for one of 301, and is cut to that.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (!path.starts_with(kLiteralPrefix)) path.insert(0, kLiteralPrefix);
  return path;
}

std::wstring PlainFolderOf(int dir_fd) {
  std::wstring path = FolderOf(dir_fd);
  // The longer prefix goes first, since the shorter one matches too: \\?\UNC\server\share becomes
  // \\server\share, not UNC\server\share.
  if (path.starts_with(kLiteralUncPrefix)) return L"\\\\" + path.substr(kLiteralUncPrefix.size());
  if (path.starts_with(kLiteralPrefix)) return path.substr(kLiteralPrefix.size());
  return path;
}

int ErrnoFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:  // a link that leads round in a circle
      return ELOOP;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return ENODEV;
    // ERROR_SUCCESS lands here too, so the result means something only after a call has failed.
    default:
      return EIO;
  }
}

}  // namespace vellicor

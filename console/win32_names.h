#pragma once

// What the Windows realisations of files and programs share: names and folders as Windows
// takes them, and its error numbers as errno values.

#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/win32_api.h"

namespace vellicor {

// Text of the dialogue (bytes in the PC character set) as UTF-16.
std::wstring WideText(std::string_view text);
// A name of the dialogue as UTF-16; none for a byte that no Windows name can hold (the
// control codes).
std::optional<std::wstring> WideName(std::string_view name);
// A name on the disk as the dialogue's bytes; none when a character is not in the PC set.
std::optional<std::string> PcName(std::wstring_view name);

// UTF-8 as UTF-16; none when the bytes are no UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
// UTF-16 as UTF-8 (a lone surrogate as U+FFFD).
std::string Utf8FromWide(std::wstring_view text);
// A name in either text as UTF-16, as WideName; none when it is no name of that text.
std::optional<std::wstring> WideName(std::string_view name, NameText text);
// A name on the disk in the text given; none when the PC character set cannot show it.
std::optional<std::string> NameIn(std::wstring_view name, NameText text);

// The folder a directory handle (a descriptor of the C run-time) stands for, as a path of
// the "\\?\" form, under which every name is taken literally: no device names, no trailing
// dots or blanks dropped. Empty when the handle cannot tell.
std::wstring FolderOf(int dir_fd);
// The same folder as an ordinary path, for what does not take the literal form.
std::wstring PlainFolderOf(int dir_fd);

// The errno value for a Windows error, for the program's one errno mapping.
int ErrnoFromWin32(DWORD error);

}  // namespace vellicor

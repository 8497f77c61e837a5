#pragma once

// The lines of the text files the program writes, as DOS programs wrote them.

#include <string_view>

namespace vellicor {

// Every line ends so.
inline constexpr std::string_view kLineEnd = "\r\n";
// The byte that a DOS editor may leave behind a text file's last line to mark its end.
inline constexpr char kEndOfFileMark = 26;

}  // namespace vellicor

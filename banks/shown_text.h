#pragma once

// Text from a file or the command line as a message shows it: UTF-8 as it is, every other
// byte, and every control character, as \xNN, so that no byte of a file cuts or garbles a
// line of the report.

#include <string>
#include <string_view>

namespace vellicor {

// The start of a text quoted in a message: a cell of the bank may be far longer than a line.
std::string Excerpt(std::string_view text);

// Bytes meant as UTF-8: a bank's text, a name given on the command line.
std::string ShownUtf8(std::string_view bytes);
// Bytes of a question file, in the PC character set: shown as their characters.
std::string ShownFileBytes(std::string_view bytes);

}  // namespace vellicor

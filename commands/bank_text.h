#pragma once

// The texts of a bank are UTF-8; the question file holds one byte of the PC character set
// per character.

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Appends the file's bytes for a UTF-8 text; or leaves `out` as it may be and says what
// stopped it: a byte sequence that is no UTF-8, or a character the file cannot hold.
std::optional<std::string> AppendFileCharacters(std::string_view utf8, std::string& out);

// The text without the blanks at its ends, as a bank's cell is read where blanks mean nothing.
std::string_view WithoutOuterBlanks(std::string_view text);

// Appends the UTF-8 form of the file's bytes.
void AppendBankText(std::string_view file_bytes, std::string& out);

}  // namespace vellicor

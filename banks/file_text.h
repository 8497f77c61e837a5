#pragma once

// The texts of a bank are UTF-8; the question file holds one byte of the PC character set
// per character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// What stops a text from going into the file, and where in the text it stands.
struct CharacterFault {
  enum class Kind {
    kNotUtf8,   // a byte sequence that is no UTF-8
    kNotTyped,  // an ASCII character that cannot be typed into a line (a tab, a control)
    kNoForm,    // a character the PC character set has not
  };
  Kind kind;
  char32_t code_point = 0;
  std::size_t offset = 0;  // of its bytes in the text
};

// Appends the file's bytes for a UTF-8 text; or leaves `out` as it may be and gives what
// stopped it.
std::optional<CharacterFault> AppendFileText(std::string_view utf8, std::string& out);
// The fault as a message says it.
std::string CharacterFaultText(const CharacterFault& fault);
// AppendFileText with its fault as a message says it.
std::optional<std::string> AppendFileCharacters(std::string_view utf8, std::string& out);

// The text without the blanks at its ends, as a bank's cell is read where blanks mean nothing.
std::string_view WithoutOuterBlanks(std::string_view text);

// Appends the UTF-8 form of the file's bytes.
void AppendBankText(std::string_view file_bytes, std::string& out);

}  // namespace vellicor

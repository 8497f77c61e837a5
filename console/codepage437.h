#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vellicor {

// The PC character set of the screen cells and Unicode.

// The character a cell byte shows: the PC glyphs for the control codes 1-31 and 127
// (1 shows a smiling face, 127 a house), a blank for 0, box drawing, accented letters and
// Greek above 127.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte above 127 that shows `code_point`, for typed characters. Characters below 128
// are keys of their own, and the control-code glyphs are never typed into a byte that is a
// control key (a typed section sign must not act as Ctrl+U).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of a code point (below U+110000, not a surrogate).
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace vellicor

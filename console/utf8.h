#pragma once

// UTF-8 as the program reads it, from the keyboard and from a bank: the one decoder of a
// byte sequence.

#include <cstddef>
#include <string_view>

namespace vellicor {

struct Utf8Sequence {
  enum class Kind { kCharacter, kIncomplete, kRefused };
  Kind kind;
  // The bytes it takes: the character's, those seen of an incomplete one, or those to drop.
  std::size_t length;
  char32_t code_point = 0;
};

// The sequence at the front of `bytes` (not empty, its first byte above 127 or not):
// overlong forms, surrogates and code points beyond Unicode are refused.
constexpr Utf8Sequence DecodeUtf8(std::string_view bytes) {
  using Kind = Utf8Sequence::Kind;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Kind::kCharacter, 1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, least = 0x10000;
  } else {
    return {Kind::kRefused, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Kind::kIncomplete, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Kind::kRefused, i};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    return {Kind::kRefused, length};
  return {Kind::kCharacter, length, code_point};
}

}  // namespace vellicor

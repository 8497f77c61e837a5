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
  // Its longest beginning that could be UTF-8 (at least its first byte): what one
  // replacement character stands for where each such beginning is replaced, as Unicode
  // advises. For an incomplete sequence, all of it while what follows may still complete it.
  std::size_t could_be = length;
};

// The sequence at the front of `bytes` (not empty, its first byte above 127 or not):
// overlong forms, surrogates and code points beyond Unicode are refused.
constexpr Utf8Sequence DecodeUtf8(std::string_view bytes) {
  using Kind = Utf8Sequence::Kind;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Kind::kCharacter, 1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The second byte's range: narrower after the leads that could begin an overlong form, a
  // surrogate or a code point beyond Unicode.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Kind::kRefused, 1};
  }
  std::size_t could_be = 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Kind::kIncomplete, i, 0, could_be};
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Kind::kRefused, i, 0, could_be};
    if (could_be == i && next >= (i == 1 ? low : 0x80) && next <= (i == 1 ? high : 0xBF))
      could_be = i + 1;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (could_be < length) return {Kind::kRefused, length, 0, could_be};
  return {Kind::kCharacter, length, code_point};
}

}  // namespace vellicor

#pragma once

// Looks at text eight bytes at a time, for the readers that pass over most bytes unchanged.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vellicor {

inline constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;

inline std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The high bit of each byte of the word that equals `byte`; of several, the lowest is always
// right (a false one can only follow a true one).
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kEachByte * byte);
  return (x - kEachByte) & ~x & kHighBits;
}

// Whether every byte of the word lies in 0x20 to 0x7E.
inline bool AllPrintable(std::uint64_t word) {
  // With no high bit set no byte carries into the next: +0x60 sets it from 0x20 on, +0x01
  // from 0x7F on.
  return ((word + 0x6060606060606060u) & ~(word + kEachByte) & ~word & kHighBits) == kHighBits;
}

// The offset of the first byte of `text` from `from` on that is one of the three, or its size.
inline std::size_t FindAnyOf(std::string_view text, std::size_t from, unsigned char a,
                             unsigned char b, unsigned char c) {
  std::size_t at = from;
  if constexpr (kWordsAtOnce) {
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t word = WordAt(text.data() + at);
      const std::uint64_t found = BytesEqual(word, a) | BytesEqual(word, b) | BytesEqual(word, c);
      if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == a || byte == b || byte == c) return at;
  }
  return at;
}

// The characters of UTF-8 text: every byte that does not go on a sequence (10xxxxxx) begins
// one.
inline std::size_t Utf8Characters(std::string_view text) {
  std::size_t at = 0, following = 0;
  if constexpr (kWordsAtOnce) {
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t word = WordAt(text.data() + at);
      // Mostly ASCII: no byte of the word goes on a sequence.
      const std::uint64_t marks = word & ~(word << 1) & kHighBits;
      if (marks != 0) following += static_cast<std::size_t>(std::popcount(marks));
    }
  }
  for (; at < text.size(); ++at) following += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  return text.size() - following;
}

}  // namespace vellicor

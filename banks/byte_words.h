#pragma once

// Looks at text eight bytes at a time (sixteen where the processor has SSE2, as every x86-64
// has), for the readers that pass over most bytes unchanged.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellicor {

inline constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;

inline std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

#if defined(__SSE2__)
inline __m128i SixteenAt(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
// One bit for each of the sixteen bytes, set where `marks` has the byte's high bit.
inline unsigned Marked(__m128i marks) { return static_cast<unsigned>(_mm_movemask_epi8(marks)); }
inline __m128i EachByte(unsigned char byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
#endif

// The end of the run of ASCII that begins at `from`: the offset of the first byte above 127
// from there on, or the text's size. Most text is such runs, passed through unchanged.
inline std::size_t AsciiRunEnd(std::string_view text, std::size_t from) {
  std::size_t at = from;
  if constexpr (kWordsAtOnce) {
    while (at + 8 <= text.size() && (WordAt(text.data() + at) & kHighBits) == 0) at += 8;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

// Whether a byte of the word is below `bound` (at most 128).
inline bool AnyByteBelow(std::uint64_t word, unsigned char bound) {
  return ((word - kEachByte * bound) & ~word & kHighBits) != 0;
}

// The offset of the first byte below `bound` (1 to 128), such as a line end, from `from` on;
// or the text's size.
inline std::size_t FirstByteBelow(std::string_view text, std::size_t from, unsigned char bound) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i most = EachByte(static_cast<unsigned char>(bound - 1));
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = SixteenAt(text.data() + at);
    const unsigned marked = Marked(_mm_cmpeq_epi8(_mm_min_epu8(bytes, most), bytes));
    if (marked != 0) return at + static_cast<std::size_t>(std::countr_zero(marked));
  }
#endif
  if constexpr (kWordsAtOnce) {
    while (at + 8 <= text.size() && !AnyByteBelow(WordAt(text.data() + at), bound)) at += 8;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= bound) ++at;
  return at;
}

// The end of the run of ASCII from `from` that holds no byte below `bound` (at most 127),
// such as a line end: the offset of the first byte above 127 or below `bound`, or the text's
// size.
inline std::size_t AsciiFromRunEnd(std::string_view text, std::size_t from, unsigned char bound) {
  std::size_t at = from;
#if defined(__SSE2__)
  // Compared as signed bytes, those above 127 are below any bound.
  const __m128i below = EachByte(bound);
  for (; at + 16 <= text.size(); at += 16) {
    const unsigned marked = Marked(_mm_cmplt_epi8(SixteenAt(text.data() + at), below));
    if (marked != 0) return at + static_cast<std::size_t>(std::countr_zero(marked));
  }
#endif
  if constexpr (kWordsAtOnce) {
    while (at + 8 <= text.size()) {
      const std::uint64_t word = WordAt(text.data() + at);
      if ((word & kHighBits) != 0 || AnyByteBelow(word, bound)) break;
      at += 8;
    }
  }
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 || byte < bound) break;
    ++at;
  }
  return at;
}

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

// How far the text from `from` on is printable ASCII, looked at eight bytes at a time: a place
// at or before the end of that run, for the caller to go on from byte by byte.
inline std::size_t PrintableWordsEnd(std::string_view text, std::size_t from) {
  std::size_t end = from;
#if defined(__SSE2__)
  const __m128i below_blank = EachByte(0x1F), above_tilde = EachByte(0x7F);
  // As signed bytes, those above 127 are below the blank.
  const auto printable = [&](std::size_t at) {
    const __m128i bytes = SixteenAt(text.data() + at);
    return Marked(_mm_and_si128(_mm_cmpgt_epi8(bytes, below_blank),
                                _mm_cmplt_epi8(bytes, above_tilde))) == 0xFFFF;
  };
  while (end + 16 <= text.size() && printable(end)) end += 16;
  // Fewer than sixteen bytes left: they end the last sixteen of the text.
  if (end < text.size() && end + 16 > text.size() && text.size() >= 16 &&
      printable(text.size() - 16))
    return text.size();
#endif
  if constexpr (kWordsAtOnce) {
    while (end + 8 <= text.size() && AllPrintable(WordAt(text.data() + end))) end += 8;
    // Fewer than eight bytes left: they end the last word of the text.
    if (end < text.size() && end + 8 > text.size() && text.size() >= 8 &&
        AllPrintable(WordAt(text.data() + text.size() - 8)))
      end = text.size();
  }
  return end;
}

// The offset of the first byte of `text` from `from` on that is one of the three, or its size.
inline std::size_t FindAnyOf(std::string_view text, std::size_t from, unsigned char a,
                             unsigned char b, unsigned char c) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i each_a = EachByte(a), each_b = EachByte(b), each_c = EachByte(c);
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = SixteenAt(text.data() + at);
    const unsigned found = Marked(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, each_a), _mm_cmpeq_epi8(bytes, each_b)),
                     _mm_cmpeq_epi8(bytes, each_c)));
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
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

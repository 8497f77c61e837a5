/*
 * Converts text between UTF-8 and the one-byte PC character set. Towards the file, runs of
 * permitted ASCII are copied whole, and anything else is decoded to a code point and looked up in
 * a sorted table of the upper 128 characters; the first thing that does not fit ends the work with
 * a message. The way back maps byte by byte and cannot fail. Both lookup tables are built on first
 * use and kept.
 */
#include "commands/bank_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "console/codepage437.h"
#include "console/formatted.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

struct Glyph {
  char32_t code_point;
  std::uint8_t byte;
};

// The characters above 127, sorted by code point for the lookup.
const std::array<Glyph, 128>& UpperGlyphs() {
  static const std::array<Glyph, 128> glyphs = [] {
    std::array<Glyph, 128> g{};
    for (int byte = 128; byte < 256; ++byte)
      g[byte - 128] = {Cp437ToUnicode(static_cast<std::uint8_t>(byte)),
                       static_cast<std::uint8_t>(byte)};
    // ByteOf searches this table by halves, so it must be ordered by code point and not by byte.
    std::sort(g.begin(), g.end(),
              [](const Glyph& a, const Glyph& b) { return a.code_point < b.code_point; });
    return g;
  }();
  return glyphs;
}

std::optional<std::uint8_t> ByteOf(char32_t code_point) {
  const auto& glyphs = UpperGlyphs();
  const auto found = std::lower_bound(
      glyphs.begin(), glyphs.end(), code_point,
      [](const Glyph& glyph, char32_t wanted) { return glyph.code_point < wanted; });
  if (found == glyphs.end() || found->code_point != code_point) return std::nullopt;
  return found->byte;
}

std::string Outside(char32_t code_point) {
  // The longest message, with a six-digit code point, stays well below 80 characters. Four digits
  // are the least: 0x1A is shown as U+001A.
  char text[80];
  FormatInto(text, sizeof text,
             code_point < 0x80 ? "character U+%04X, which cannot be typed into a line"
                               : "character U+%04X outside the PC character set",
             static_cast<unsigned>(code_point));
  return text;
}

// The code point of the sequence at `at`, moving past it; nothing when it is no UTF-8.
std::optional<char32_t> Decode(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int more = 0;
  char32_t code_point = 0;
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
  // leads from 0xF5 on would pass U+10FFFF; all of these fall to the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code_point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The sequence's last byte stands at `at + more`, so a text cut off inside a character is
  // refused before the loop reads past its end.
  if (at + more >= text.size()) return std::nullopt;
  for (int i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each further byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives
    // 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code_point < kLeast[more] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF))
    return std::nullopt;
  at += more + 1;
  return code_point;
}

// The ASCII characters that a line may hold as they are.
const std::array<bool, 256>& PlainCharacters() {
  static const std::array<bool, 256> table = [] {
    // The table has 256 entries so that any byte can index it; those from 0x80 on stay false and
    // so end a plain run.
    std::array<bool, 256> t{};
    for (int code = 0; code < 0x80; ++code) t[code] = IsFileCharacter(static_cast<char>(code));
    return t;
  }();
  return table;
}

}  // namespace

std::optional<std::string> AppendFileCharacters(std::string_view utf8, std::string& out) {
  const std::array<bool, 256>& plain = PlainCharacters();
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Most texts are plain ASCII: taken as a run.
    std::size_t end = at;
    while (end < utf8.size() && plain[static_cast<unsigned char>(utf8[end])]) ++end;
    out.append(utf8.substr(at, end - at));
    at = end;
    if (at == utf8.size()) break;
    const char c = utf8[at];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!IsFileCharacter(c)) return Outside(static_cast<unsigned char>(c));
      out += c;
      ++at;
      continue;
    }
    // Decode moves `at` past the character only on success. On a refusal here or below, `out`
    // keeps what was appended before it.
    const std::optional<char32_t> code_point = Decode(utf8, at);
    if (!code_point) return "bytes that are not UTF-8";
    const std::optional<std::uint8_t> byte = ByteOf(*code_point);
    if (!byte) return Outside(*code_point);
    out += static_cast<char>(*byte);
  }
  return std::nullopt;
}

void AppendBankText(std::string_view file_bytes, std::string& out) {
  for (const char c : file_bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      // One byte can become several: 0x82 turns into C3 A9.
      AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), out);
    }
  }
}

}  // namespace vellicor

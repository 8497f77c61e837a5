/*
 * Turns UTF-8 text into the question file's single bytes and back. On the way in, AppendFileText
 * copies runs of plain ASCII whole and looks other characters up in a reversed code page table;
 * the first character without a byte ends the work with a CharacterFault, which CharacterFaultText
 * puts into words. The way back, AppendBankText, has no failure to report. The lookup tables are
 * function statics, built at first use and unchanged afterwards.
 */
#include "banks/file_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "banks/byte_words.h"
#include "console/codepage437.h"
#include "console/formatted.h"
#include "console/utf8.h"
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
    // An int counter, since a std::uint8_t could never reach 256 and the loop would not end.
    for (int byte = 128; byte < 256; ++byte)
      g[byte - 128] = {Cp437ToUnicode(static_cast<std::uint8_t>(byte)),
                       static_cast<std::uint8_t>(byte)};
    // ByteOf searches by halves, so the order must be by code point and not by byte.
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
  // lower_bound gives the first glyph not below the wanted one, which may be a different
  // character: é (U+00E9) is found as byte 0x82, while ł (U+0142) is not in the set and gives
  // nothing.
  if (found == glyphs.end() || found->code_point != code_point) return std::nullopt;
  return found->byte;
}

std::string Outside(char32_t code_point) {
  char text[80];
  FormatInto(text, sizeof text,
             code_point < 0x80 ? "character U+%04X, which cannot be typed into a line"
                               : "character U+%04X outside the PC character set",
             static_cast<unsigned>(code_point));
  return text;
}

// The ASCII characters that a line may hold as they are.
const std::array<bool, 256>& PlainCharacters() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    // Entries from 0x80 up stay false, so a run of plain characters stops at the first byte of a
    // longer sequence.
    for (int code = 0; code < 0x80; ++code) t[code] = IsFileCharacter(static_cast<char>(code));
    return t;
  }();
  return table;
}

// Whether a line may hold every character from blank to tilde, so that a word of them all is
// taken at once.
bool PrintablesArePlain() {
  static const bool all = [] {
    for (int code = 0x20; code < 0x7F; ++code) {
      if (!PlainCharacters()[code]) return false;
    }
    return kWordsAtOnce;
  }();
  return all;
}

}  // namespace

std::optional<CharacterFault> AppendFileText(std::string_view utf8, std::string& out) {
  const std::array<bool, 256>& plain = PlainCharacters();
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Most texts are plain ASCII: taken as a run.
    std::size_t end = at;
    // The last step rereads bytes already checked. With 13 bytes, one word takes 0 to 7, then the
    // word at 5 to 12 settles the rest. Texts under eight bytes go to the loop below.
    if (PrintablesArePlain()) {
      while (end + 8 <= utf8.size() && AllPrintable(WordAt(utf8.data() + end))) end += 8;
      // Fewer than eight bytes left: they end the last word of the text.
      if (end < utf8.size() && end + 8 > utf8.size() && utf8.size() >= 8 &&
          AllPrintable(WordAt(utf8.data() + utf8.size() - 8)))
        end = utf8.size();
    }
    while (end < utf8.size() && plain[static_cast<unsigned char>(utf8[end])]) ++end;
    out.append(utf8.substr(at, end - at));
    at = end;
    if (at == utf8.size()) break;
    const char c = utf8[at];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!IsFileCharacter(c))
        return CharacterFault{CharacterFault::Kind::kNotTyped, static_cast<unsigned char>(c), at};
      out += c;
      ++at;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(utf8.substr(at));
    if (sequence.kind != Utf8Sequence::Kind::kCharacter)
      return CharacterFault{CharacterFault::Kind::kNotUtf8, 0, at};
    const std::optional<std::uint8_t> byte = ByteOf(sequence.code_point);
    if (!byte) return CharacterFault{CharacterFault::Kind::kNoForm, sequence.code_point, at};
    out += static_cast<char>(*byte);
    // The input moves on by the whole sequence while the output grew by one byte, so é takes two
    // bytes in and gives one.
    at += sequence.length;
  }
  return std::nullopt;
}

std::string CharacterFaultText(const CharacterFault& fault) {
  // Tested first because this fault carries code point 0, which would otherwise be reported as the
  // character U+0000.
  if (fault.kind == CharacterFault::Kind::kNotUtf8) return "bytes that are not UTF-8";
  return Outside(fault.code_point);
}

std::optional<std::string> AppendFileCharacters(std::string_view utf8, std::string& out) {
  if (const std::optional<CharacterFault> fault = AppendFileText(utf8, out))
    return CharacterFaultText(*fault);
  return std::nullopt;
}

std::string_view WithoutOuterBlanks(std::string_view text) {
  // Only the blank counts; a tab at either end stays. For " a b " the result starts at 1 and has
  // length 3. It is a view into the caller's text.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void AppendBankText(std::string_view file_bytes, std::string& out) {
  for (const char c : file_bytes) {
    // The cast matters where char is signed: bytes from 0x80 would be negative there and pass as
    // ASCII.
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), out);
    }
  }
}

}  // namespace vellicor

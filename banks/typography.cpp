/*
 * Rewrites UTF-8 text piece by piece: runs of ASCII are copied whole, and each longer sequence is
 * decoded, then joined to the letter before it, exchanged for its plain form, or copied as it
 * stands. Two constant tables decide which. What was changed is counted in a Replacements that the
 * caller owns and may pass to many calls, and ReplacementSummary later turns those counts into one
 * line.
 */
#include "banks/typography.h"

#include <array>
#include <cstdint>

#include "banks/byte_words.h"
#include "console/codepage437.h"
#include "console/formatted.h"

namespace vellicor {

namespace {

enum class Kind { kQuote, kDash, kEllipsis, kSpace, kSoftHyphen };

// `kind` picks the count to raise; an empty `plain` drops the character.
struct Plain {
  char32_t typographic;
  Kind kind;
  std::string_view plain;
};

// The size is written out: one entry more without raising it does not compile, while a size too
// large leaves zeroed entries at the end.
constexpr std::array<Plain, 31> kPlainForms = {{
    {0x2018, Kind::kQuote, "'"},     {0x2019, Kind::kQuote, "'"},  {0x201A, Kind::kQuote, "'"},
    {0x201B, Kind::kQuote, "'"},     {0x2032, Kind::kQuote, "'"},  {0x201C, Kind::kQuote, "\""},
    {0x201D, Kind::kQuote, "\""},    {0x201E, Kind::kQuote, "\""}, {0x201F, Kind::kQuote, "\""},
    {0x2033, Kind::kQuote, "\""},    {0x2010, Kind::kDash, "-"},   {0x2011, Kind::kDash, "-"},
    {0x2012, Kind::kDash, "-"},      {0x2013, Kind::kDash, "-"},   {0x2014, Kind::kDash, "-"},
    {0x2015, Kind::kDash, "-"},      {0x2212, Kind::kDash, "-"},   {0x2026, Kind::kEllipsis, "..."},
    {0x00A0, Kind::kSpace, " "},     {0x2002, Kind::kSpace, " "},  {0x2003, Kind::kSpace, " "},
    {0x2004, Kind::kSpace, " "},     {0x2005, Kind::kSpace, " "},  {0x2006, Kind::kSpace, " "},
    {0x2007, Kind::kSpace, " "},     {0x2008, Kind::kSpace, " "},  {0x2009, Kind::kSpace, " "},
    {0x200A, Kind::kSpace, " "},     {0x202F, Kind::kSpace, " "},  {0x205F, Kind::kSpace, " "},
    {0x00AD, Kind::kSoftHyphen, ""},
}};

// The letters of the PC character set that Unicode also writes as a letter and an accent.
struct Composition {
  // One ASCII byte, which lets AppendPlainText take the letter back from its output with a single
  // pop_back.
  char base;
  char32_t accent;
  char32_t letter;
};

constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;

constexpr std::array<Composition, 31> kCompositions = {{
    {'C', kCedilla, 0x00C7},    {'u', kDiaeresis, 0x00FC}, {'e', kAcute, 0x00E9},
    {'a', kCircumflex, 0x00E2}, {'a', kDiaeresis, 0x00E4}, {'a', kGrave, 0x00E0},
    {'a', kRing, 0x00E5},       {'c', kCedilla, 0x00E7},   {'e', kCircumflex, 0x00EA},
    {'e', kDiaeresis, 0x00EB},  {'e', kGrave, 0x00E8},     {'i', kDiaeresis, 0x00EF},
    {'i', kCircumflex, 0x00EE}, {'i', kGrave, 0x00EC},     {'A', kDiaeresis, 0x00C4},
    {'A', kRing, 0x00C5},       {'E', kAcute, 0x00C9},     {'o', kCircumflex, 0x00F4},
    {'o', kDiaeresis, 0x00F6},  {'o', kGrave, 0x00F2},     {'u', kCircumflex, 0x00FB},
    {'u', kGrave, 0x00F9},      {'y', kDiaeresis, 0x00FF}, {'O', kDiaeresis, 0x00D6},
    {'U', kDiaeresis, 0x00DC},  {'a', kAcute, 0x00E1},     {'i', kAcute, 0x00ED},
    {'o', kAcute, 0x00F3},      {'u', kAcute, 0x00FA},     {'n', kTilde, 0x00F1},
    {'N', kTilde, 0x00D1},
}};

// The combining accents, from the first to the last.
constexpr char32_t kFirstAccent = 0x0300, kLastAccent = 0x036F;

// The tone marks that Unicode holds the same as the grave and the acute accent.
char32_t CanonicalAccent(char32_t accent) {
  if (accent == 0x0340) return kGrave;
  if (accent == 0x0341) return kAcute;
  return accent;
}

// The code point of the sequence at `at` and its size; a size of 0 for bytes that are no
// UTF-8 (only their first byte is taken then).
char32_t Decode(std::string_view text, std::size_t at, std::size_t& size) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A continuation byte, 0x80 to 0xBF, cannot begin a sequence and gets size 0, as does a sequence
  // that the end of the text cuts short.
  size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (size == 0 || at + size > text.size()) {
    size = 0;
    return 0;
  }
  // The mask keeps the lead byte's payload: five bits for size 2, four for 3, three for 4. E2 80
  // 99 gives 0x2, then 0x80, then 0x2019, the right single quote.
  char32_t code_point = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      size = 0;
      return 0;
    }
    code_point = code_point << 6 | (next & 0x3F);
  }
  return code_point;
}

const Plain* PlainFormOf(char32_t c) {
  for (const Plain& plain : kPlainForms) {
    // A listed character that the PC character set can hold is kept, so being in the table is not
    // enough to be replaced.
    if (plain.typographic == c) return UnicodeToCp437(c) ? nullptr : &plain;
  }
  return nullptr;
}

// Returns a reference into `replaced`, so the caller raises the count in place.
int& CountOf(Kind kind, Replacements& replaced) {
  switch (kind) {
    case Kind::kQuote:
      return replaced.quotes;
    case Kind::kDash:
      return replaced.dashes;
    case Kind::kEllipsis:
      return replaced.ellipses;
    case Kind::kSpace:
      return replaced.spaces;
    case Kind::kSoftHyphen:
      break;
  }
  return replaced.soft_hyphens;
}

std::string Counted(int count, const char* one, const char* several) {
  return std::to_string(count) + " " + (count == 1 ? one : several);
}

// Adds "N thing" to a list of a summary's part.
void Add(std::string& list, int count, const char* one, const char* several) {
  // A kind that did not occur leaves no trace, not even a comma.
  if (count == 0) return;
  if (!list.empty()) list += ", ";
  list += Counted(count, one, several);
}

}  // namespace

// Both `out` and `replaced` are added to and never cleared here, so counts run on over several
// calls.
void AppendPlainText(std::string_view utf8, Punctuation punctuation, std::string& out,
                     Replacements& replaced) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t end = at;
    // Skips eight bytes at a time while none has its high bit set. The loop after it takes the
    // rest one by one and stops exactly at the first byte that is not ASCII.
    if constexpr (kWordsAtOnce) {
      while (end + 8 <= utf8.size() && (WordAt(utf8.data() + end) & kHighBits) == 0) end += 8;
    }
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
    out.append(utf8.substr(at, end - at));
    at = end;
    if (at == utf8.size()) break;
    std::size_t size = 0;
    const char32_t c = Decode(utf8, at, size);
    // The bad byte is copied alone, and reading goes on at the very next one.
    if (size == 0) {
      out += utf8[at++];
      continue;
    }
    // The base is looked up in this call's input, so an accent that opens the text never alters
    // what `out` held before. A second accent on one letter finds the first accent's last byte
    // there, matches nothing and is copied.
    if (c >= kFirstAccent && c <= kLastAccent && at > 0) {
      // The letter before was copied as it stood: its one byte ends `out`.
      const char base = utf8[at - 1];
      const char32_t accent = CanonicalAccent(c);
      const Composition* found = nullptr;
      for (const Composition& composition : kCompositions) {
        if (composition.base == base && composition.accent == accent) found = &composition;
      }
      // "e" and U+0301 become U+00E9: the "e" is taken off `out` and the one letter put in its
      // place. A pair not in the table, such as "x" and U+0301, falls through and the accent is
      // copied.
      if (found) {
        out.pop_back();
        AppendUtf8(found->letter, out);
        ++replaced.composed;
        at += size;
        continue;
      }
    }
    // Reached after the composing step, which is therefore done for either value of `punctuation`.
    const Plain* plain = punctuation == Punctuation::kPlain ? PlainFormOf(c) : nullptr;
    if (plain) {
      out.append(plain->plain);
      // A soft hyphen appends nothing but is counted all the same.
      ++CountOf(plain->kind, replaced);
    } else {
      out.append(utf8.substr(at, size));
    }
    at += size;
  }
}

std::string ReplacementSummary(const Replacements& replaced) {
  std::string summary;
  Add(summary, replaced.quotes, "curly quote", "curly quotes");
  Add(summary, replaced.dashes, "dash", "dashes");
  Add(summary, replaced.ellipses, "ellipsis", "ellipses");
  Add(summary, replaced.spaces, "special space", "special spaces");
  // The verb goes in front once the four replaced kinds are listed and before the other parts are
  // added. Two quotes and one soft hyphen give "replaced 2 curly quotes; dropped 1 soft hyphen".
  if (!summary.empty()) summary = "replaced " + summary;
  const auto part = [&](int count, const char* verb, const char* one, const char* several) {
    if (count == 0) return;
    summary += summary.empty() ? "" : "; ";
    summary += verb + Counted(count, one, several);
  };
  part(replaced.soft_hyphens, "dropped ", "soft hyphen", "soft hyphens");
  part(replaced.composed, "composed ", "accented letter", "accented letters");
  return summary;
}

std::string NoFormProblem(char32_t character, int line, int column) {
  std::string shown;
  AppendUtf8(character, shown);
  char code[16];
  // At least four digits, more when needed: 0xE9 shows as U+00E9 and 0x1F600 as U+1F600. Even
  // eight digits fit the buffer.
  FormatInto(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return "`" + shown + "` (" + code + ") at line " + std::to_string(line) + ", column " +
         std::to_string(column) + " has no form in the PC character set";
}

}  // namespace vellicor

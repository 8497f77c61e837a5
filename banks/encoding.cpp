/*
 * Decodes a bank that arrives in pieces of any size into UTF-8, and reports what cannot be decoded
 * with its line and column. Feed and Finish pass the bytes to Decode, which settles the encoding
 * once, by a byte-order mark or else by the name given, and then calls the decoder for it. Bytes
 * that end inside a mark or a character wait in held_ for the next call. offset_ counts the bytes
 * taken from the bank, while counted_ marks how far the output has been counted into line_ and
 * column_.
 */
#include "banks/encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "banks/byte_words.h"
#include "console/ascii_case.h"
#include "console/codepage437.h"
#include "console/formatted.h"
#include "console/utf8.h"

namespace vellicor {

namespace {

// Stands in the output for whatever cannot be decoded, so that the text goes on after a fault.
constexpr char32_t kReplacement = 0xFFFD;
// Enough to finish any sequence that the bytes held back begin: four of a byte-order mark
// or of a surrogate pair, beside at most three held.
constexpr std::size_t kMostHeld = 8;

struct Named {
  std::string_view name;  // lower case, '-' and '_' left out
  BankEncoding encoding;
};

// Every name taken, as compared: the encodings' own (kOwnNames) and the usual others.
constexpr Named kNames[] = {
    {"utf8", BankEncoding::kUtf8},
    {"utf16", BankEncoding::kUtf16},
    {"utf16le", BankEncoding::kUtf16Le},
    {"utf16be", BankEncoding::kUtf16Be},
    {"windows1252", BankEncoding::kWindows1252},
    {"latin1", BankEncoding::kLatin1},
    {"cp437", BankEncoding::kCp437},
    {"macroman", BankEncoding::kMacRoman},
    {"cp65001", BankEncoding::kUtf8},
    {"ucs2", BankEncoding::kUtf16},
    {"unicode", BankEncoding::kUtf16},
    {"cp1252", BankEncoding::kWindows1252},
    {"win1252", BankEncoding::kWindows1252},
    {"iso88591", BankEncoding::kLatin1},
    {"iso885911987", BankEncoding::kLatin1},
    {"l1", BankEncoding::kLatin1},
    {"cp819", BankEncoding::kLatin1},
    {"ibm437", BankEncoding::kCp437},
    {"437", BankEncoding::kCp437},
    {"cp10000", BankEncoding::kMacRoman},
    {"macintosh", BankEncoding::kMacRoman},
    {"mac", BankEncoding::kMacRoman},
    {"xmacroman", BankEncoding::kMacRoman},
};

// The spellings a problem offers the user. Each must come to a key of kNames once '-' and '_' are
// left out, as "windows-1252" comes to "windows1252".
constexpr std::string_view kOwnNames[] = {"utf-8",        "utf-16",  "utf-16le", "utf-16be",
                                          "windows-1252", "latin-1", "cp437",    "mac-roman"};

// Windows-1252 at 0x80 to 0x9F, where it differs from Latin-1; 0 where it has no character.
constexpr std::array<char16_t, 32> kWindows1252Upper = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

// Mac OS Roman from 0x80 on.
constexpr std::array<char16_t, 128> kMacRomanUpper = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The UTF-8 form of one byte of a single-byte encoding; no bytes where it has no character.
struct Utf8Form {
  char bytes[3];
  std::uint8_t size;
};
using SingleByteTable = std::array<Utf8Form, 256>;

// `code_point` is asked only about bytes from 0x80 on, so it may subtract 0x80 for an index; the
// lower half is ASCII in all these encodings.
template <typename CodePoint>
SingleByteTable TableOf(CodePoint code_point) {
  SingleByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = byte < 0x80 ? static_cast<char32_t>(byte) : code_point(byte);
    // A zero means no character here and leaves the size at 0, which DecodeSingleBytes reports as
    // a fault. Byte 0 is excepted, being U+0000 itself.
    if (c == 0 && byte != 0) continue;
    std::string form;
    AppendUtf8(c, form);
    std::memcpy(table[byte].bytes, form.data(), form.size());
    table[byte].size = static_cast<std::uint8_t>(form.size());
  }
  return table;
}

// The tables are built on the first call and shared from then on. An encoding without a case of
// its own is read as Latin-1, so a new one needs its table and its case here.
const SingleByteTable& SingleBytes(BankEncoding encoding) {
  static const SingleByteTable latin1 = TableOf([](int byte) { return char32_t(byte); });
  static const SingleByteTable windows1252 = TableOf([](int byte) {
    return byte < 0xA0 ? char32_t(kWindows1252Upper[byte - 0x80]) : char32_t(byte);
  });
  static const SingleByteTable cp437 =
      TableOf([](int byte) { return Cp437ToUnicode(static_cast<std::uint8_t>(byte)); });
  static const SingleByteTable mac_roman =
      TableOf([](int byte) { return char32_t(kMacRomanUpper[byte - 0x80]); });
  switch (encoding) {
    case BankEncoding::kWindows1252:
      return windows1252;
    case BankEncoding::kCp437:
      return cp437;
    case BankEncoding::kMacRoman:
      return mac_roman;
    default:
      return latin1;
  }
}

// The sequence at `at`: its size when it is whole UTF-8; 0 when the end cuts a beginning
// that may still become UTF-8; else minus the size of its longest beginning that could (at
// least 1), which one replacement character stands for.
int Utf8Size(std::string_view in, std::size_t at) {
  // With E2 82 at the end of the input the result is 0, as AC may still follow; E2 82 41 gives -2,
  // and the 41 is then read on its own.
  const Utf8Sequence sequence = DecodeUtf8(in.substr(at));
  if (sequence.kind == Utf8Sequence::Kind::kCharacter) return static_cast<int>(sequence.length);
  if (sequence.kind == Utf8Sequence::Kind::kIncomplete && sequence.could_be == sequence.length)
    return 0;
  return -static_cast<int>(sequence.could_be);
}

// Whether `in` could still become `mark` with more bytes.
bool Begins(std::string_view in, std::string_view mark) {
  // A whole mark does not count, so callers test for that separately; empty input begins every
  // mark.
  return in.size() < mark.size() && mark.substr(0, in.size()) == in;
}

// The length is given because this mark holds zero bytes, at which a view of a plain literal would
// end.
constexpr std::string_view kUtf32LeMark{"\xFF\xFE\0\0", 4};
constexpr std::string_view kUtf32BeMark{"\0\0\xFE\xFF", 4};
constexpr std::string_view kUtf16LeMark{"\xFF\xFE"};
constexpr std::string_view kUtf16BeMark{"\xFE\xFF"};

// Returns the place after the bytes written and checks neither the room nor the code point:
// callers size the output for the worst case first and keep surrogates out. U+20AC becomes E2 82
// AC.
char* PutUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  FormatInto(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string Column(int column) { return "column " + std::to_string(column) + ": "; }

}  // namespace

// "UTF-8", "utf_8" and "Utf8" all come to the key "utf8". Blanks are kept, so a name with one
// around it is not found.
std::optional<BankEncoding> EncodingNamed(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c != '-' && c != '_') key += LowerAscii(c);
  }
  for (const Named& named : kNames) {
    if (named.name == key) return named.encoding;
  }
  return std::nullopt;
}

std::string EncodingNamesTaken() {
  std::string names;
  for (const std::string_view name : kOwnNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::string NotUtf8Problem(int column, std::uint8_t byte, bool spreadsheet) {
  if (!spreadsheet) {
    return Column(column) + "byte " + Hex(byte, 2) +
           " is not UTF-8; give the bank's own --encoding (" + EncodingNamesTaken() +
           "), or save it as UTF-8";
  }
  return Column(column) + "byte " + Hex(byte, 2) +
         " is not UTF-8; if the bank was saved by Excel as \"CSV\", give --encoding "
         "windows-1252, or save it as \"CSV UTF-8\"";
}

// fault.value depends on the kind: a byte, a UTF-16 unit, or for UTF-32 the byte order, 0 for
// little and 1 for big, as LookAtMark sets it.
std::string DecodeFaultProblem(const DecodeFault& fault, bool spreadsheet) {
  switch (fault.kind) {
    case DecodeFault::Kind::kNotUtf8:
      return NotUtf8Problem(fault.column, static_cast<std::uint8_t>(fault.value), spreadsheet);
    case DecodeFault::Kind::kLoneSurrogate:
      return Column(fault.column) + "the UTF-16 unit " + Hex(fault.value, 4) +
             " is half of a pair that the bank does not hold";
    case DecodeFault::Kind::kOddByte:
      return "the bank ends in the middle of a UTF-16 character (an odd number of bytes)";
    case DecodeFault::Kind::kUndefinedByte:
      return Column(fault.column) + "byte " + Hex(fault.value, 2) +
             " is no character in windows-1252; give the bank's own --encoding";
    case DecodeFault::Kind::kUtf32:
      return std::string("the bank is in UTF-32 (") + (fault.value == 0 ? "little" : "big") +
             "-endian), which is not read; save it as UTF-8 or UTF-16";
  }
  return "";
}

void BankDecoder::Feed(std::string_view bytes, std::string& out) {
  // `out` is the caller's and may hold earlier text or have been emptied since the last call, so
  // counting starts at its present end.
  counted_ = out.size();
  while (!refused_ && !held_.empty() && !bytes.empty()) {
    const std::size_t old = held_.size();
    const std::size_t added = std::min(bytes.size(), kMostHeld - old);
    held_.append(bytes.substr(0, added));
    const std::size_t taken = Decode(held_, false, out);
    offset_ += taken;
    // Either the held bytes are not used up, and all that was added stays behind them, or they
    // are, and added bytes not taken are read again from `bytes`. With E2 held and 82 AC 41 C3 fed
    // as UTF-8, four of five are taken, so three leave `bytes` and C3 remains.
    if (taken < old) {
      held_.erase(0, taken);
      bytes.remove_prefix(added);
    } else {
      bytes.remove_prefix(taken - old);
      held_.clear();
    }
  }
  // Bytes still held here mean that `bytes` ran out in the loop, so nothing is left to decode.
  if (!refused_ && held_.empty()) {
    const std::size_t taken = Decode(bytes, false, out);
    offset_ += taken;
    held_.assign(bytes.substr(taken));
  }
  // The UTF-16 and single-byte decoders count only up to a fault; the text after the last one is
  // counted here. For UTF-8 nothing is left to count.
  CountTo(out);
}

void BankDecoder::Finish(std::string& out) {
  counted_ = out.size();
  if (!refused_) {
    // With `last` set nothing waits any longer: a cut character becomes a fault, and a bank too
    // short to rule out a mark gets its encoding now.
    offset_ += Decode(held_, true, out);
    held_.clear();
  }
  CountTo(out);
}

std::size_t BankDecoder::Decode(std::string_view in, bool last, std::string& out) {
  std::size_t at = 0;
  if (!encoding_) {
    const std::optional<std::size_t> mark = LookAtMark(in, last);
    if (!mark) return 0;
    // The whole input counts as taken, so that none of a refused bank is held.
    if (refused_) return in.size();
    at = *mark;
  }
  const std::string_view rest = in.substr(at);
  // The place in the bank of the first byte of `rest`. offset_ itself moves only after Decode
  // returns, so the decoders add their own position to this.
  const std::uint64_t base = offset_ + at;
  std::size_t taken = 0;
  switch (*encoding_) {
    case BankEncoding::kUtf8:
      taken = DecodeUtf8(rest, base, last, out);
      break;
    case BankEncoding::kUtf16:
    case BankEncoding::kUtf16Le:
    case BankEncoding::kUtf16Be:
      taken = DecodeUtf16(rest, base, last, out);
      break;
    default:
      taken = DecodeSingleBytes(rest, base, out);
      break;
  }
  return at + taken;
}

// Gives the size of the mark to skip, 0 without one, or nothing while more bytes could still
// complete a mark; encoding_ is then left unset and the next call looks again.
std::optional<std::size_t> BankDecoder::LookAtMark(std::string_view in, bool last) {
  const std::string_view marks[] = {kUtf32LeMark, kUtf32BeMark, kUtf8Mark, kUtf16LeMark,
                                    kUtf16BeMark};
  if (!last) {
    for (const std::string_view mark : marks) {
      // FF FE may be the UTF-16 mark or the first half of the UTF-32 one, so it waits for another
      // byte; FF FE 41 is settled at once.
      if (Begins(in, mark)) return std::nullopt;
    }
  }
  // These go before the UTF-16 marks, because FF FE 00 00 also starts with FF FE.
  for (const std::string_view mark : {kUtf32LeMark, kUtf32BeMark}) {
    if (in.starts_with(mark)) {
      refused_ = true;
      faults_.Fault({DecodeFault::Kind::kUtf32, mark == kUtf32LeMark ? 0u : 1u, 0, 1, 1});
      return 0;
    }
  }
  const std::pair<std::string_view, BankEncoding> unicode[] = {
      {kUtf8Mark, BankEncoding::kUtf8},
      {kUtf16LeMark, BankEncoding::kUtf16Le},
      {kUtf16BeMark, BankEncoding::kUtf16Be}};
  // A mark wins over the encoding named: a bank named as windows-1252 that starts with EF BB BF is
  // read as UTF-8.
  for (const auto& [mark, encoding] : unicode) {
    if (in.starts_with(mark)) {
      encoding_ = encoding;
      return mark.size();
    }
  }
  encoding_ = named_.value_or(BankEncoding::kUtf8);
  // UTF-16 without a mark is taken as little-endian. After this encoding_ is not kUtf16, so
  // DecodeUtf16 need only compare with the big-endian one.
  if (encoding_ == BankEncoding::kUtf16) encoding_ = BankEncoding::kUtf16Le;
  return 0;
}

std::size_t BankDecoder::DecodeUtf8(std::string_view in, std::uint64_t base, bool last,
                                    std::string& out) {
  std::size_t at = 0;
  while (at < in.size()) {
    // What is already UTF-8 is taken as it stands, ASCII many bytes at a time, and its lines
    // are counted in the same pass.
    std::size_t end = at, line_begin = at;
    bool new_line = false;
    while (end < in.size()) {
      {
        // No byte above 127 nor below CR + 1: no line end.
        const std::size_t from = end;
        // The run also stops at tabs and other control bytes below 14; the branch for ASCII takes
        // those one at a time.
        end = AsciiFromRunEnd(in, end, '\r' + 1);
        if (end > from) after_cr_ = false;
        if (end == in.size()) break;
      }
      const auto c = static_cast<unsigned char>(in[end]);
      if (c < 0x80) {
        if (CountsLineEnd(in[end++])) {
          line_begin = end;
          new_line = true;
        }
        continue;
      }
      const int size = Utf8Size(in, end);
      // Cut and faulty sequences both end the run. The size is worked out again below, once the
      // run is copied and counted, so that a fault gets the right line and column.
      if (size <= 0) break;
      end += static_cast<std::size_t>(size);
      after_cr_ = false;
    }
    out.append(in.substr(at, end - at));
    CountColumns(in.substr(line_begin, end - line_begin), new_line);
    counted_ = out.size();
    at = end;
    if (at == in.size()) break;
    int size = Utf8Size(in, at);
    if (size == 0) {
      // The cut sequence is not taken, and Feed holds it for the next piece.
      if (!last) return at;
      // At the end of the bank the cut sequence is one fault as a whole: E2 82 gives a single
      // replacement for its two bytes.
      size = -static_cast<int>(in.size() - at);
    }
    Report(DecodeFault::Kind::kNotUtf8, static_cast<unsigned char>(in[at]), base + at, out);
    AppendUtf8(kReplacement, out);
    // The replacement is counted by hand and counted_ moved past it; otherwise the next CountTo
    // would count it twice.
    ++column_;
    after_cr_ = false;
    counted_ = out.size();
    at += static_cast<std::size_t>(-size);
  }
  return at;
}

std::size_t BankDecoder::DecodeUtf16(std::string_view in, std::uint64_t base, bool last,
                                     std::string& out) {
  const bool little = encoding_ != BankEncoding::kUtf16Be;
  const auto unit_at = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(in[at]);
    const auto second = static_cast<unsigned char>(in[at + 1]);
    // The shift binds before the "or", so only one byte moves up: 41 00 in little-endian and 00 41
    // in big-endian both give 0x0041.
    return static_cast<char32_t>(little ? first | second << 8 : first << 8 | second);
  };
  // A unit gives at most three bytes, a pair of them four.
  const std::size_t start = out.size();
  // Five bytes get room for two units and a replacement for the odd byte, 2 * 3 + 3 = 9. `put`
  // points into `out`, which must not be resized until the loop is over.
  out.resize(start + in.size() / 2 * 3 + 3);
  char* put = out.data() + start;
  const auto so_far = [&] { return std::string_view(out.data(), put - out.data()); };
  std::size_t at = 0;
  while (at + 2 <= in.size()) {
    const char32_t unit = unit_at(at);
    if (unit < 0xD800 || unit > 0xDFFF) {
      put = PutUtf8(unit, put);
      at += 2;
      continue;
    }
    if (unit <= 0xDBFF) {
      // The second half of the pair is not wholly here, so two or three bytes are left for Feed to
      // hold.
      if (at + 4 > in.size() && !last) break;
      if (at + 4 <= in.size()) {
        const char32_t low = unit_at(at + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          put = PutUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), put);
          at += 4;
          continue;
        }
      }
    }
    // Reached by a low half on its own and by a high half without its partner. Only this unit is
    // taken, so in D800 0041 the "A" is kept.
    Report(DecodeFault::Kind::kLoneSurrogate, unit, base + at, so_far());
    put = PutUtf8(kReplacement, put);
    at += 2;
  }
  if (last && at < in.size()) {
    Report(DecodeFault::Kind::kOddByte, static_cast<unsigned char>(in[at]), base + at, so_far());
    put = PutUtf8(kReplacement, put);
    at = in.size();
  }
  out.resize(put - out.data());
  return at;
}

// Each byte is a whole character, so all the input is taken and there is no `last` to heed.
std::size_t BankDecoder::DecodeSingleBytes(std::string_view in, std::uint64_t base,
                                           std::string& out) {
  const SingleByteTable& table = SingleBytes(*encoding_);
  // Each byte gives at most three; one more lets each be written as three.
  const std::size_t start = out.size();
  out.resize(start + in.size() * 3 + 1);
  char* put = out.data() + start;
  std::size_t at = 0;
  while (at < in.size()) {
    const std::size_t ascii = AsciiRunEnd(in, at);
    std::memcpy(put, in.data() + at, ascii - at);
    put += ascii - at;
    at = ascii;
    if (at == in.size()) break;
    const auto byte = static_cast<unsigned char>(in[at]);
    const Utf8Form& form = table[byte];
    if (form.size == 0) {
      Report(DecodeFault::Kind::kUndefinedByte, byte, base + at,
             std::string_view(out.data(), put - out.data()));
      put = PutUtf8(kReplacement, put);
    } else {
      // All three bytes are copied whatever the size; those past form.size are overwritten by the
      // next character or cut off by the last resize.
      std::memcpy(put, form.bytes, 3);
      put += form.size;
    }
    ++at;
  }
  out.resize(put - out.data());
  return at;
}

void BankDecoder::Report(DecodeFault::Kind kind, std::uint32_t value, std::uint64_t offset,
                         std::string_view out) {
  // Counting comes first, as it brings line_ and column_ up to the fault; `out` must therefore end
  // just before the replacement.
  CountTo(out);
  // One fault a line is told; later ones on that line still get their replacements in the text.
  if (line_ == faulty_line_) return;
  faulty_line_ = line_;
  faults_.Fault({kind, value, offset, line_, column_ + 1});
}

void BankDecoder::CountTo(std::string_view out) {
  const std::string_view text = out.substr(counted_);
  counted_ = out.size();
  std::size_t at = 0, line_begin = 0;
  bool new_line = false;
  while (at < text.size()) {
    {
      // No byte below CR + 1: no line end.
      const std::size_t from = at;
      at = FirstByteBelow(text, at, '\r' + 1);
      if (at > from) after_cr_ = false;
      if (at == text.size()) break;
    }
    if (CountsLineEnd(text[at++])) {
      line_begin = at;
      new_line = true;
    }
  }
  CountColumns(text.substr(line_begin), new_line);
}

bool BankDecoder::CountsLineEnd(char c) {
  if (c != '\n' && c != '\r') {
    after_cr_ = false;
    return false;
  }
  // CR LF is one line end: the CR raises line_ and the LF after it does not. after_cr_ outlives
  // the call, so the two may come in different pieces.
  if (c == '\r' || !after_cr_) ++line_;
  after_cr_ = c == '\r';
  return true;
}

// Columns are characters, not bytes. Without a line end the count adds to what earlier text left:
// "ab" and then "é" make 3, and a fault right after is at column 4.
void BankDecoder::CountColumns(std::string_view last_line, bool new_line) {
  if (new_line) column_ = 0;
  column_ += static_cast<int>(Utf8Characters(last_line));
}

}  // namespace vellicor

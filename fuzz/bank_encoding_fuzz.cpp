// Any bytes as a bank in each encoding an author may name, and in none: the same text and
// faults however the bytes are split, the text always UTF-8, and where the bank holds no fault,
// the text that gives its bytes back.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "banks/encoding.h"

namespace {

using vellicor::BankDecoder;
using vellicor::BankEncoding;
using vellicor::DecodeFault;

// Keeps faults in the order the decoder reports them, which is the order CheckDecoded tests and
// two readings are compared in.
struct Faults : vellicor::DecodeFaults {
  void Fault(const DecodeFault& fault) override { faults.push_back(fault); }
  std::vector<DecodeFault> faults;
};

// All that one reading yields. The encoding stays empty when the decoder settles on none, which
// CheckDecoded accepts only for a UTF-32 bank.
struct Decoded {
  std::string text;
  std::vector<DecodeFault> faults;
  std::optional<BankEncoding> encoding;
};

bool SameFault(const DecodeFault& a, const DecodeFault& b) {
  return std::tie(a.kind, a.value, a.offset, a.line, a.column) ==
         std::tie(b.kind, b.value, b.offset, b.line, b.column);
}

// The four-iterator std::equal also compares lengths, so a reading with one fault fewer is unequal
// instead of being read past its end.
bool operator==(const Decoded& a, const Decoded& b) {
  return a.text == b.text && a.encoding == b.encoding &&
         std::equal(a.faults.begin(), a.faults.end(), b.faults.begin(), b.faults.end(), SameFault);
}

// The abort is what the fuzzer records as a failing input. Callers rely on it not returning:
// CheckDecoded dereferences `points` and `encoding` right after testing them.
[[noreturn]] void Fail(const char* what, std::optional<BankEncoding> named, std::size_t size) {
  std::fprintf(stderr, "%s, for a bank of %zu bytes named %s\n", what, size,
               named ? std::string(vellicor::EncodingName(*named)).c_str() : "nothing");
  std::abort();
}

// The code points of strict UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF), or
// nothing where the text is not.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int size = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      size = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      size = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      size = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      size = 4;
      c = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (at + size > text.size()) return std::nullopt;
    for (int i = 1; i < size; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
      c = c << 6 | (next & 0x3F);
    }
    // Indexed by sequence length, the least code point that needs that many bytes. C0 80 decodes
    // to 0, below 0x80, so it is refused as overlong. A lead up to F7 passes the mask above, hence
    // the upper bound too.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[size] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    points.push_back(c);
    at += static_cast<std::size_t>(size);
  }
  return points;
}

// The code points as UTF-16 in the given byte order.
std::string Utf16Of(const std::vector<char32_t>& points, bool little) {
  std::string bytes;
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  };
  for (const char32_t c : points) {
    if (c < 0x10000) {
      unit(c);
    } else {
      // U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give D83D and its low ten, 0x200,
      // give DE00. CodePoints has already ruled out values past U+10FFFF, so both halves stay in
      // range.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

// Whether the bytes are whole UTF-16 units in the given byte order, every surrogate paired.
bool Utf16Sound(std::string_view bytes, bool little) {
  // An even length also guarantees that `unit` finds a second byte at every position the loop
  // visits.
  if (bytes.size() % 2 != 0) return false;
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return little ? first | second << 8 : first << 8 | second;
  };
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const int u = unit(at);
    // A low surrogate met here has no high one before it, since the low half of a pair is skipped
    // below.
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (at + 4 > bytes.size()) return false;
      const int low = unit(at + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      at += 2;
    }
  }
  return true;
}

// substr clamps its length, so a bank shorter than the mark compares unequal and does not throw.
bool StartsWith(std::string_view bank, std::string_view mark) {
  return bank.substr(0, mark.size()) == mark;
}

// Checks what one decoding of the whole bank gives, against the bank itself.
void CheckDecoded(std::string_view bank, const Decoded& whole, std::optional<BankEncoding> named) {
  const std::optional<std::vector<char32_t>> points = CodePoints(whole.text);
  if (!points) Fail("the text is not UTF-8", named, bank.size());

  // The lengths are given because the marks hold zero bytes, at which a plain literal would end.
  // This test comes before the UTF-16 one because FF FE 00 00 also begins with the UTF-16 mark FF
  // FE.
  const bool utf32 = StartsWith(bank, std::string_view("\xFF\xFE\0\0", 4)) ||
                     StartsWith(bank, std::string_view("\0\0\xFE\xFF", 4));
  if (utf32) {
    if (!whole.text.empty() || whole.faults.size() != 1 ||
        whole.faults[0].kind != DecodeFault::Kind::kUtf32 || whole.encoding)
      Fail("a UTF-32 bank is not refused with one fault and no text", named, bank.size());
    return;
  }
  if (!whole.encoding) Fail("no encoding once the bank is read", named, bank.size());

  // Only the first fault of a line is reported, and faults come in the bank's order.
  for (std::size_t i = 0; i < whole.faults.size(); ++i) {
    // On an empty bank every offset is out of range, so any fault at all fails here.
    const DecodeFault& fault = whole.faults[i];
    if (fault.offset >= bank.size() || fault.column < 1 || fault.line < 1)
      Fail("a fault outside the bank", named, bank.size());
    if (i > 0 &&
        (fault.line <= whole.faults[i - 1].line || fault.offset <= whole.faults[i - 1].offset))
      Fail("a second fault on a line, or faults out of order", named, bank.size());
  }

  // Chosen by the encoding the decoder settled on, not the named one, which may be absent or leave
  // the byte order open.
  switch (*whole.encoding) {
    case BankEncoding::kUtf8: {
      const std::string_view rest = bank.substr(StartsWith(bank, "\xEF\xBB\xBF") ? 3 : 0);
      // Fails both ways: a fault on sound bytes, or none on unsound ones.
      if (CodePoints(rest).has_value() != whole.faults.empty())
        Fail("faults that do not match the bank's UTF-8", named, bank.size());
      if (whole.faults.empty() && whole.text != rest)
        Fail("sound UTF-8 that is not given as it stands", named, bank.size());
      break;
    }
    case BankEncoding::kUtf16Le:
    case BankEncoding::kUtf16Be: {
      const bool little = *whole.encoding == BankEncoding::kUtf16Le;
      const bool mark = StartsWith(bank, "\xFF\xFE") || StartsWith(bank, "\xFE\xFF");
      const std::string_view rest = bank.substr(mark ? 2 : 0);
      if (Utf16Sound(rest, little) != whole.faults.empty())
        Fail("faults that do not match the bank's UTF-16", named, bank.size());
      // `rest` has no mark, so a byte order mark left in the text would also show up here as two
      // extra bytes.
      if (whole.faults.empty() && Utf16Of(*points, little) != rest)
        Fail("sound UTF-16 whose text does not give its bytes back", named, bank.size());
      break;
    }
    case BankEncoding::kUtf16:
      Fail("UTF-16 read without a byte order", named, bank.size());
    default: {
      // One character a byte, ASCII as it stands; Latin-1 is the bytes' own code points.
      if (points->size() != bank.size())
        Fail("not one character for each byte of a single-byte encoding", named, bank.size());
      for (std::size_t i = 0; i < bank.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bank[i]);
        if ((byte < 0x80 || *whole.encoding == BankEncoding::kLatin1) && (*points)[i] != byte)
          Fail("a byte of a single-byte encoding decoded to another character", named, bank.size());
      }
      if (*whole.encoding == BankEncoding::kLatin1 && !whole.faults.empty())
        Fail("a fault in Latin-1, which has every byte", named, bank.size());
      break;
    }
  }
}

// Reads the bank three ways, whole, bytewise and in uneven pieces. Only the whole reading is
// checked against the bank, as the others must equal it.
void CheckEncoding(const std::uint8_t* data, std::size_t size, std::optional<BankEncoding> named) {
  const std::string_view bank(reinterpret_cast<const char*>(data), size);
  // `fresh`: each piece's text goes to a string of its own, as a reader that empties it would.
  const auto read = [&](auto next_piece, bool fresh) {
    Faults faults;
    BankDecoder decoder(named, faults);
    Decoded decoded;
    std::string piece_text;
    std::string& out = fresh ? piece_text : decoded.text;
    for (std::size_t at = 0; at < bank.size();) {
      // `next_piece` must give at least 1 or the loop would not end; the min keeps the last piece
      // inside the bank.
      const std::size_t piece = std::min(next_piece(at), bank.size() - at);
      decoder.Feed(bank.substr(at, piece), out);
      at += piece;
      if (fresh) {
        decoded.text += piece_text;
        piece_text.clear();
      }
    }
    // Finish can still write text and report faults, so both are collected only after it.
    decoder.Finish(out);
    if (fresh) decoded.text += piece_text;
    decoded.faults = faults.faults;
    decoded.encoding = decoder.Encoding();
    return decoded;
  };
  const Decoded whole = read([&](std::size_t) { return bank.size(); }, false);
  if (!(read([](std::size_t) { return std::size_t{1}; }, false) == whole))
    Fail("one byte at a time gives another text or other faults", named, size);
  // The step is 2 to 14 and pieces run from 2 to 20 bytes. With a first byte of 13 the step is 2,
  // and the pieces start 2, 4, 8, 2. An empty bank has no first byte to read.
  const std::size_t step = size > 0 ? data[0] % 13 + 2 : 1;
  if (!(read([&](std::size_t at) { return step + at % 7; }, true) == whole))
    Fail("pieces of changing sizes give another text or other faults", named, size);
  CheckDecoded(bank, whole, named);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckEncoding(data, size, std::nullopt);
  // Relies on the encodings being numbered from 0 to kMacRoman without gaps; one numbered higher
  // would not be tried.
  for (int e = 0; e <= static_cast<int>(BankEncoding::kMacRoman); ++e)
    CheckEncoding(data, size, static_cast<BankEncoding>(e));
  return 0;
}

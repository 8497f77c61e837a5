/*
 * Feeds banks to BankDecoder in pieces of many sizes and checks the text, the encoding decided on
 * and the place of the faults reported, none of which may depend on how the bytes were split. The
 * expected texts come either from literals or from a Python 3 process, which gets its input as hex
 * so that no byte needs quoting. Decode is the usual path: it feeds the pieces, calls Finish once
 * at the end, and returns the text with the faults that Collected gathered. The last test puts
 * random banks through random splits and takes the undivided decoding as its measure.
 */
#include "banks/encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

// What Python 3's codecs say: the bytes a script writes to standard output.
std::string Python(const std::string& script) {
  testing::TempDir dir;
  // The script is one argument after `-c`, with `import sys` put before it. Scripts write through
  // sys.stdout.buffer, which passes bytes on as they are, with no encoding or line-end change.
  const testing::ProgramResult result =
      testing::RunProgramIn(dir.path(), {PYTHON3_PATH, "-c", "import sys\n" + script});
  // An ASSERT cannot stand in a function that returns a value, so a failed run is noted here and
  // its output still goes back to the test.
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Keeps the faults in the order they are reported. The decoder holds only a reference to it, so it
// has to be declared before the decoder and outlive it.
struct Collected : DecodeFaults {
  void Fault(const DecodeFault& fault) override { faults.push_back(fault); }
  std::vector<DecodeFault> faults;
};

struct Decoded {
  std::string text;
  std::vector<DecodeFault> faults;
};

// The bank fed in pieces of `piece` bytes (all of it at once for 0).
Decoded Decode(std::string_view bank, std::optional<BankEncoding> named, std::size_t piece = 0) {
  Collected faults;
  BankDecoder decoder(named, faults);
  Decoded decoded;
  // One more than the size covers the bank in a single step and is not zero for an empty bank
  // either. An empty bank gets no Feed at all, only Finish.
  if (piece == 0) piece = bank.size() + 1;
  for (std::size_t at = 0; at < bank.size(); at += piece)
    decoder.Feed(bank.substr(at, piece), decoded.text);
  decoder.Finish(decoded.text);
  decoded.faults = faults.faults;
  return decoded;
}

// The bytes of a text as Python gives them to its decoder.
std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    // The byte is unsigned, so both halves index the sixteen digits from 0 to 15: 0xE9 gives "e9".
    // A signed char would shift to a negative index.
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  return hex;
}

TEST(BankEncodingTest, NamesAreTakenInAnyCaseWithDashOrUnderscore) {
  struct Case {
    std::string_view name;
    std::optional<BankEncoding> encoding;
  };
  // The refused names show that a name must match as a whole: "iso-8859-15" is not taken for
  // "iso-8859-1" with something after it, and the blank in "utf 8" is not dropped as '-' and '_'
  // are.
  const Case kCases[] = {
      {"utf-8", BankEncoding::kUtf8},
      {"UTF8", BankEncoding::kUtf8},
      {"utf-16", BankEncoding::kUtf16},
      {"Utf_16LE", BankEncoding::kUtf16Le},
      {"utf-16-be", BankEncoding::kUtf16Be},
      {"windows-1252", BankEncoding::kWindows1252},
      {"CP1252", BankEncoding::kWindows1252},
      {"latin-1", BankEncoding::kLatin1},
      {"ISO-8859-1", BankEncoding::kLatin1},
      {"iso_8859_1", BankEncoding::kLatin1},
      {"latin1", BankEncoding::kLatin1},
      {"L1", BankEncoding::kLatin1},
      {"cp437", BankEncoding::kCp437},
      {"IBM437", BankEncoding::kCp437},
      {"437", BankEncoding::kCp437},
      {"mac-roman", BankEncoding::kMacRoman},
      {"macintosh", BankEncoding::kMacRoman},
      {"Mac", BankEncoding::kMacRoman},
      {"utf-32", std::nullopt},
      {"iso-8859-15", std::nullopt},
      {"", std::nullopt},
      {"utf 8", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodingNamed(c.name), c.encoding);
    if (c.encoding) {
      // The name that EncodingName gives must lead back to the same encoding, so a message can
      // advise it as a value for `--encoding`.
      EXPECT_EQ(EncodingNamed(EncodingName(*c.encoding)), c.encoding);
    }
  }
  EXPECT_EQ(EncodingNamesTaken(),
            "utf-8, utf-16, utf-16le, utf-16be, windows-1252, latin-1, cp437, mac-roman");
}

// Every byte of each single-byte encoding, against Python's decoding of it (which gives
// U+FFFD for the bytes Windows-1252 leaves undefined), however the bytes are split.
TEST(BankEncodingTest, SingleByteTablesAgreeWithPythonsCodecs) {
  struct Case {
    const char* python_codec;
    BankEncoding encoding;
    // In ascending order, since the bank holds its bytes in that order and the faults are compared
    // as a sequence.
    std::vector<std::uint8_t> undefined;
  };
  const Case kCases[] = {
      {"cp1252", BankEncoding::kWindows1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
      {"latin-1", BankEncoding::kLatin1, {}},
      {"cp437", BankEncoding::kCp437, {}},
      {"mac-roman", BankEncoding::kMacRoman, {}},
  };
  std::string every_byte;
  // From 1: a NUL first would begin a UTF-32 mark, and a line end between bytes gives each
  // undefined byte a line of its own.
  for (int byte = 1; byte < 256; ++byte) every_byte += {static_cast<char>(byte), '\n'};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.python_codec);
    // The inner loop over (i, 10) builds the same bank as above, byte by byte with an LF after
    // each, so the two texts can be compared whole.
    const std::string expected =
        Python(std::string("sys.stdout.buffer.write(bytes(b for i in range(1, 256) for b in (i, "
                           "10)).decode('") +
               c.python_codec + "', errors='replace').encode('utf-8'))");
    ASSERT_FALSE(expected.empty());
    // Pieces of 1 part the CR from its LF; pieces of 7, an odd size, end by turns inside a pair of
    // byte and LF and between two pairs.
    for (const std::size_t piece : {0, 1, 7}) {
      const Decoded decoded = Decode(every_byte, c.encoding, piece);
      EXPECT_EQ(decoded.text, expected) << piece;
      std::vector<std::uint8_t> faulty;
      for (const DecodeFault& fault : decoded.faults) {
        EXPECT_EQ(fault.kind, DecodeFault::Kind::kUndefinedByte);
        EXPECT_EQ(fault.offset, (fault.value - 1) * 2u);
        // Byte 10 is a line end of its own, byte 13 one with the LF after it.
        EXPECT_EQ(fault.line, static_cast<int>(fault.value) + 1);
        EXPECT_EQ(fault.column, 1);
        faulty.push_back(static_cast<std::uint8_t>(fault.value));
      }
      EXPECT_EQ(faulty, c.undefined);
    }
  }
}

// Text of every length of UTF-8 sequence and astral characters, which take a surrogate pair.
const std::string kVaried(
    reinterpret_cast<const char*>(u8"question;caf\u00e9 \u201cquoted\u201d\r\nA\u0142\u00f1 "
                                  u8"\U0001F600 \u20ac\u2026\nend\U00010000"));

TEST(BankEncodingTest, Utf16InEitherOrderDecodesAsPythonEncodedIt) {
  struct Case {
    const char* python_codec;
    std::optional<BankEncoding> named;
  };
  // Python writes a mark for "utf-16" but none for "utf-16-le" and "utf-16-be", so the last three
  // cases rest on the name alone, and kUtf16 has to fall back to little-endian.
  const Case kCases[] = {
      {"utf-16", std::nullopt},         // Python's has a mark, little-endian on this machine
      {"utf-16", BankEncoding::kUtf8},  // the mark decides over the name
      {"utf-16-le", BankEncoding::kUtf16},
      {"utf-16-le", BankEncoding::kUtf16Le},
      {"utf-16-be", BankEncoding::kUtf16Be},
  };
  const std::string& text = kVaried;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.python_codec);
    const std::string bank = Python("sys.stdout.buffer.write(bytes.fromhex('" + Hex(text) +
                                    "').decode('utf-8').encode('" + c.python_codec + "'))");
    ASSERT_FALSE(bank.empty());
    const Decoded whole = Decode(bank, c.named);
    EXPECT_EQ(whole.text, text);
    EXPECT_TRUE(whole.faults.empty());
    // Split anywhere, a unit or a pair among two pieces.
    for (std::size_t piece = 1; piece <= 5; ++piece)
      EXPECT_EQ(Decode(bank, c.named, piece).text, text) << piece;
  }
}

// Byte sequences that are no UTF-8: one U+FFFD for each longest beginning that could be
// UTF-8, as Python replaces them, and a problem at the first of each line.
TEST(BankEncodingTest, BytesThatAreNotUtf8AreReplacedAsPythonDoesAndReportedOncePerLine) {
  struct Case {
    std::string bank;
    std::vector<std::pair<int, int>> lines_columns;  // of each fault reported
    std::vector<std::uint8_t> bytes;
  };
  const Case kCases[] = {
      {"ok caf\xE9 and \xE9\n", {{1, 7}}, {0xE9}},
      {"\xC3\xA9t\xC3\xA9\r\n\xC3\xA9\xFF\r\xF0\x9F\x98\n", {{2, 2}, {3, 1}}, {0xFF, 0xF0}},
      {"overlong \xC0\xAF, surrogate \xED\xA0\x80", {{1, 10}}, {0xC0}},
      {"beyond \xF4\x90\x80\x80 cut \xE2\x82", {{1, 8}}, {0xF4}},
      {"a\n\nb\xE2\x82\xAC\x80", {{3, 3}}, {0x80}},
      {std::string(20, 'x') + "\xBF" + std::string(20, 'y'), {{1, 21}}, {0xBF}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bank);
    const std::string expected = Python("sys.stdout.buffer.write(bytes.fromhex('" + Hex(c.bank) +
                                        "').decode('utf-8', errors='replace').encode('utf-8'))");
    // Sizes up to 4 cut the sequences at different points, so a beginning such as F0 9F 98 must be
    // held over between feeds and still become a single U+FFFD.
    for (std::size_t piece = 0; piece <= 4; ++piece) {
      SCOPED_TRACE(piece);
      const Decoded decoded = Decode(c.bank, std::nullopt, piece);
      EXPECT_EQ(decoded.text, expected);
      std::vector<std::pair<int, int>> places;
      std::vector<std::uint8_t> bytes;
      for (const DecodeFault& fault : decoded.faults) {
        EXPECT_EQ(fault.kind, DecodeFault::Kind::kNotUtf8);
        // The offset counts bytes of the bank, not of the decoded text, where a U+FFFD takes three
        // bytes. It must lead back to the byte reported.
        EXPECT_EQ(static_cast<unsigned char>(c.bank[fault.offset]), fault.value);
        places.emplace_back(fault.line, fault.column);
        bytes.push_back(static_cast<std::uint8_t>(fault.value));
      }
      EXPECT_EQ(places, c.lines_columns);
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(BankEncodingTest, AByteOrderMarkDecidesAndIsDropped) {
  struct Case {
    std::string bank;
    std::optional<BankEncoding> named;
    std::optional<BankEncoding> read_in;
    std::string text;
  };
  using E = BankEncoding;
  // Some banks stay undecided until Finish. FF FE could still grow into the UTF-32 mark FF FE 00
  // 00, and a lone FF into FF FE. When nothing follows, the first is a UTF-16 mark with no text,
  // and the second is the cp437 character U+00A0. EF BB without its third byte is text, and
  // faulty.
  const Case kCases[] = {
      {"\xEF\xBB\xBFq,a", std::nullopt, E::kUtf8, "q,a"},
      {"\xEF\xBB\xBFq\xC3\xA9", E::kWindows1252, E::kUtf8, "q\xC3\xA9"},
      {std::string("\xFF\xFEq\0", 4), std::nullopt, E::kUtf16Le, "q"},
      {std::string("\xFE\xFF\0q", 4), E::kUtf16Le, E::kUtf16Be, "q"},
      {"\xFF\xFE", std::nullopt, E::kUtf16Le, ""},
      {"q\xE9", E::kLatin1, E::kLatin1, "q\xC3\xA9"},
      {std::string("q\0", 2), E::kUtf16, E::kUtf16Le, "q"},
      {"\xEF\xBB", std::nullopt, E::kUtf8, "\xEF\xBF\xBD"},
      {"", std::nullopt, E::kUtf8, ""},
      {"\xFE\xFF", E::kCp437, E::kUtf16Be, ""},
      {"\xFF", E::kCp437, E::kCp437, "\xC2\xA0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bank);
    for (std::size_t piece = 0; piece <= 2; ++piece) {
      Collected faults;
      BankDecoder decoder(c.named, faults);
      std::string text;
      for (std::size_t at = 0; at < c.bank.size(); at += piece == 0 ? c.bank.size() : piece)
        decoder.Feed(std::string_view(c.bank).substr(at, piece == 0 ? c.bank.size() : piece), text);
      decoder.Finish(text);
      // Asked only after Finish, because a short or empty bank may have no encoding decided before
      // then.
      EXPECT_EQ(decoder.Encoding(), c.read_in) << piece;
      EXPECT_EQ(text, c.text) << piece;
    }
  }
}

TEST(BankEncodingTest, Utf16FaultsAndUtf32AreReportedWithTheirPlace) {
  struct Case {
    std::string bank;
    std::optional<BankEncoding> named;
    std::string text;
    std::string problem;
    std::uint64_t offset;
    int line;
  };
  using E = BankEncoding;
  // Literals with a NUL inside need their length given, or they would end at the first one. Some
  // are broken in two because a hex escape takes in all hex digits that follow, as it would the
  // "c" after \xD8. Offsets include the mark: in the third bank the odd byte is at 6, after two
  // bytes of mark and two units.
  const Case kCases[] = {
      {std::string("a\0\n\0b\0\x00\xD8"
                   "c\0",
                   10),
       E::kUtf16Le,
       "a\nb\xEF\xBF\xBD"
       "c",
       "column 2: the UTF-16 unit 0xD800 is half of a pair that the bank does not hold", 6, 2},
      {std::string("\0a\xDC\x00", 4), E::kUtf16Be, "a\xEF\xBF\xBD",
       "column 2: the UTF-16 unit 0xDC00 is half of a pair that the bank does not hold", 2, 1},
      {std::string("\xFF\xFE"
                   "a\0\r\0b",
                   7),
       std::nullopt, "a\r\xEF\xBF\xBD",
       "the bank ends in the middle of a UTF-16 character (an odd number of bytes)", 6, 2},
      {std::string("\xFF\xFE\0\0q\0\0\0", 8), std::nullopt, "",
       "the bank is in UTF-32 (little-endian), which is not read; save it as UTF-8 or UTF-16", 0,
       1},
      {std::string("\0\0\xFE\xFF\0\0\0q", 8), E::kUtf16Le, "",
       "the bank is in UTF-32 (big-endian), which is not read; save it as UTF-8 or UTF-16", 0, 1},
      {"x\n\x81y", E::kWindows1252, "x\n\xEF\xBF\xBDy",
       "column 1: byte 0x81 is no character in windows-1252; give the bank's own --encoding", 2, 2},
      {"caf\xE9 au lait", std::nullopt, "caf\xEF\xBF\xBD au lait",
       "column 4: byte 0xE9 is not UTF-8; if the bank was saved by Excel as \"CSV\", give "
       "--encoding windows-1252, or save it as \"CSV UTF-8\"",
       3, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.problem);
    for (std::size_t piece = 0; piece <= 3; ++piece) {
      SCOPED_TRACE(piece);
      const Decoded decoded = Decode(c.bank, c.named, piece);
      EXPECT_EQ(decoded.text, c.text);
      // An ASSERT, since the lines below read the first fault and must not run without one.
      ASSERT_EQ(decoded.faults.size(), 1u);
      EXPECT_EQ(DecodeFaultProblem(decoded.faults[0]), c.problem);
      EXPECT_EQ(decoded.faults[0].offset, c.offset);
      EXPECT_EQ(decoded.faults[0].line, c.line);
    }
  }
}

// Random banks of bytes that are mostly text: whatever the split, the same text and the same
// faults, and the text is always UTF-8.
TEST(BankEncodingTest, AnySplitGivesTheSameTextAndFaults) {
  // A fixed seed, and `%` in place of a library distribution, give the same banks on any platform.
  // The splits draw from the same generator, so a change to the draws below changes the banks of
  // later rounds too.
  std::mt19937 random(28);
  const std::string_view pieces[] = {"a",
                                     "\n",
                                     "\r",
                                     "\r\n",
                                     "\xC3\xA9",
                                     "\xE2\x80\x9C",
                                     "\xF0\x9F\x98\x80",
                                     "\xFF",
                                     "\xFE",
                                     "\xEF\xBB\xBF",
                                     "\xD8",
                                     "\xDC",
                                     std::string_view("\0", 1),
                                     "\x81"};
  using E = BankEncoding;
  const std::optional<BankEncoding> encodings[] = {std::nullopt,    E::kUtf16, E::kUtf16Be,
                                                   E::kWindows1252, E::kCp437, E::kMacRoman};
  for (int round = 0; round < 300; ++round) {
    std::string bank;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bank += pieces[random() % std::size(pieces)];
    const std::optional<BankEncoding> named = encodings[round % std::size(encodings)];
    SCOPED_TRACE(Hex(bank));
    const Decoded whole = Decode(bank, named);
    // The text decodes as UTF-8 as it stands.
    const Decoded again = Decode(whole.text, BankEncoding::kUtf8);
    // Only the faults are looked at. The text may differ from the first, because a U+FEFF at its
    // head would be dropped as a mark.
    EXPECT_TRUE(again.faults.empty());
    for (int split = 0; split < 5; ++split) {
      Collected faults;
      BankDecoder decoder(named, faults);
      std::string text;
      for (std::size_t at = 0; at < bank.size();) {
        // From 1 to 6 bytes; a size of 0 would not move on. The last piece may reach past the end,
        // where substr cuts it short.
        const std::size_t size = 1 + random() % 6;
        decoder.Feed(std::string_view(bank).substr(at, size), text);
        at += size;
      }
      decoder.Finish(text);
      EXPECT_EQ(text, whole.text);
      ASSERT_EQ(faults.faults.size(), whole.faults.size());
      for (std::size_t i = 0; i < whole.faults.size(); ++i) {
        // Comparing the messages covers the kind of fault, and the value and column where the
        // message states them; offset and line are compared on their own.
        EXPECT_EQ(DecodeFaultProblem(faults.faults[i]), DecodeFaultProblem(whole.faults[i]));
        EXPECT_EQ(faults.faults[i].offset, whole.faults[i].offset);
        EXPECT_EQ(faults.faults[i].line, whole.faults[i].line);
      }
    }
  }
}

}  // namespace
}  // namespace vellicor

#include "banks/byte_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vellicor {
namespace {

// Every byte at every place of a word, among bytes at both edges of the printable range,
// against the plain rule.
TEST(ByteWordsTest, AWordIsPrintableWhenEveryByteLiesFromBlankToTilde) {
  for (const char background : {' ', '~', 'a'}) {
    for (int place = 0; place < 8; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        char bytes[8];
        std::memset(bytes, background, sizeof bytes);
        bytes[place] = static_cast<char>(byte);
        SCOPED_TRACE(std::to_string(byte) + " at " + std::to_string(place) + " among '" +
                     background + "'");
        EXPECT_EQ(AllPrintable(WordAt(bytes)), byte >= 0x20 && byte <= 0x7E);
      }
    }
  }
}

TEST(ByteWordsTest, TheFirstOfTheThreeBytesIsFoundWhereverItStands) {
  for (std::size_t at = 0; at < 20; ++at) {
    for (const char wanted : {',', '\r', '\n'}) {
      std::string text(20, 'x');
      text[at] = wanted;
      if (at + 3 < text.size()) text[at + 3] = ',';
      SCOPED_TRACE(std::to_string(at) + " " + std::to_string(wanted));
      EXPECT_EQ(FindAnyOf(text, 0, ',', '\r', '\n'), at);
      EXPECT_EQ(FindAnyOf(text, at + 1, '\r', '\n', '\n'), text.size());
    }
  }
}

// Every byte at every place of a text longer than two of the widest steps, and the texts
// whose printable run ends in their last bytes.
TEST(ByteWordsTest, ARunEndsAtTheFirstByteAboveAsciiOrBelowTheBound) {
  constexpr unsigned char kBound = '\r' + 1;
  for (std::size_t place = 0; place < 40; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text(40, 'a');
      text[place] = static_cast<char>(byte);
      const bool ends = byte >= 0x80 || byte < kBound;
      SCOPED_TRACE(std::to_string(byte) + " at " + std::to_string(place));
      EXPECT_EQ(AsciiFromRunEnd(text, 0, kBound), ends ? place : text.size());
      EXPECT_EQ(AsciiFromRunEnd(text, place + 1, kBound), text.size());
      EXPECT_EQ(FirstByteBelow(text, 0, kBound), byte < kBound ? place : text.size());
      // Printable from the start: at least up to the byte, and never past it if it is not.
      const std::size_t printable = PrintableWordsEnd(text, 0);
      const bool is_printable = byte >= 0x20 && byte <= 0x7E;
      if (!is_printable) {
        EXPECT_LE(printable, place);
      } else if (kWordsAtOnce) {
        EXPECT_EQ(printable, text.size());
      }
    }
  }
}

}  // namespace
}  // namespace vellicor

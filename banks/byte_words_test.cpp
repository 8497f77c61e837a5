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

}  // namespace
}  // namespace vellicor

#include "commands/bank_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// A character beyond ASCII at each place of a text, before, within and after whole words of
// eight bytes.
TEST(BankTextTest, ACharacterBeyondAsciiIsTakenWhereverItStands) {
  for (std::size_t before = 0; before <= 20; ++before) {
    const std::string plain_before(before, 'a'), plain_after(20 - before, 'b');
    std::string file;
    EXPECT_EQ(AppendFileCharacters(plain_before + "\xC3\xA9" + plain_after, file), std::nullopt);
    EXPECT_EQ(file, plain_before + "\x82" + plain_after) << before;
  }
}

TEST(BankTextTest, AByteNoLineHoldsIsRefusedWhereverItStands) {
  for (std::size_t before = 0; before <= 20; ++before) {
    std::string file;
    EXPECT_EQ(AppendFileCharacters(
                  std::string(before, 'a') + "\x1A" + std::string(20 - before, 'b'), file),
              "character U+001A, which cannot be typed into a line")
        << before;
  }
}

}  // namespace
}  // namespace vellicor

// UTF-8 in pieces as a pipe gives them, to the UTF-16 of the console's wide output.

#include "console/win32_console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellicor {
namespace {

TEST(Utf8PiecesTest, ACharacterCutBetweenPiecesComesWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::wstring text;
  };
  const Case kCases[] = {
      {"plain", {"abc", "def"}, L"abcdef"},
      {"two bytes cut", {"Caf\xC3", "\xA9!"}, L"Caf\u00E9!"},
      {"three bytes cut twice", {"\xE6", "\x97", "\xA5\xE6\x9C\xAC"}, L"\u65E5\u672C"},
      {"four bytes, a surrogate pair", {"\xF0\x9F", "\x98\x80"}, L"\U0001F600"},
      {"a byte that is no UTF-8",
       {"a\xFF", "b"},
       L"a\uFFFD"
       L"b"},
      {"cut at the end for good", {"x\xE2\x82"}, L"x\uFFFD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Utf8Pieces pieces;
    std::wstring text;
    for (const std::string& piece : c.pieces) text += pieces.Take(piece);
    text += pieces.Finish();
    EXPECT_EQ(text, c.text);
  }
}

TEST(ConsoleTextStreamTest, AFileOrAPipeGetsNoStreamOfItsOwn) {
  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    ConsoleTextStream text(write_end);
    EXPECT_EQ(text.stream(), nullptr);
  }
  ::CloseHandle(read_end);
  ::CloseHandle(write_end);
}

}  // namespace
}  // namespace vellicor

// UTF-8 in pieces as the commands write it, to the UTF-16 of the console's wide output; the
// sink of a file or a pipe, and of a console that refuses the text.

#include "console/win32_console_text.h"

#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/win32_names.h"
#include "testing/temp_dir.h"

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
      {"four bytes cut three times", {"\xC3\xA9\xF0", "\x9F", "\x98", "\x80"}, L"\u00E9\U0001F600"},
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

// A file or a pipe gets the bytes as they were written, a character cut between two writes
// included; only a console window gets characters.
TEST(SinkForTest, AFileOrAPipeGetsTheBytesThemselves) {
  testing::TempDir dir;
  const std::string path = dir.PathOf("out.txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  {
    const std::unique_ptr<TextSink> sink = SinkFor(handle, file);
    EXPECT_EQ(dynamic_cast<ConsoleSink*>(sink.get()), nullptr);
    EXPECT_EQ(sink->Write("Caf\xC3"), 0);
    EXPECT_EQ(sink->Write("\xA9\r\n\xFF"), 0);
    EXPECT_EQ(sink->Flush(), 0);
  }
  std::fclose(file);
  EXPECT_EQ(dir.Read("out.txt"), "Caf\xC3\xA9\r\n\xFF");

  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  EXPECT_EQ(dynamic_cast<ConsoleSink*>(SinkFor(write_end, stdout).get()), nullptr);
  ::CloseHandle(read_end);
  ::CloseHandle(write_end);
}

// What the console does not take is a failed write, which the command line reports.
TEST(ConsoleSinkTest, AWriteTheConsoleRefusesFails) {
  testing::TempDir dir;
  dir.Write("not a console", "");
  const std::optional<std::wstring> path = WideFromUtf8(dir.PathOf("not a console"));
  ASSERT_TRUE(path.has_value());
  HANDLE file = ::CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    ConsoleSink sink(file);
    EXPECT_NE(sink.Write("text\r\n"), 0);
    EXPECT_EQ(sink.Write(""), 0) << "nothing to show is no failure";
  }
  ::CloseHandle(file);
}

}  // namespace
}  // namespace vellicor

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/files.h"
#include "console/run_error.h"
#include "console/win32_api.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

void Install(const TempDir& dir, const std::string& name) {
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir.PathOf(name),
                             std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> RecordedArguments(const TempDir& dir) {
  std::vector<std::string> arguments;
  const std::string content = dir.Read("argv.out");
  std::size_t begin = 0;
  for (std::size_t end; (end = content.find('\0', begin)) != std::string::npos; begin = end + 1)
    arguments.push_back(content.substr(begin, end - begin));
  return arguments;
}

class Win32RunProgramTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
};

// No command interpreter comes between: its characters are plain characters of a name.
TEST_F(Win32RunProgramTest, EveryArgumentArrivesAsOneExactArgument) {
  Install(dir_, "prog.exe");
  const std::vector<std::string> arguments = {
      "-ex",
      "A B.TRV",
      "trivia.q&a",
      "",
      "two  blanks",
      "tab\there",
      "\"quoted\"",
      "in\"side",
      "back\\",
      "back\\\\",
      "\\\"",
      "a\\b\\\"c",
      "a&b",
      "x > pwned",
      "a|b",
      "^caret",
      "%PATH%",
      "!bang!",
      "*",
      "?.ttf",
      "(paren)",
      "blank at end\\",
      "a b\\\\",
      "\x81"
      "ber",
  };
  RunProgram(files_, "prog", arguments, true);
  std::vector<std::string> expected = arguments;
  expected.back() =
      "\xC3\xBC"
      "ber";  // recorded in UTF-8: the PC's 0x81 is a u umlaut
  EXPECT_EQ(RecordedArguments(dir_), expected);
  EXPECT_FALSE(dir_.Exists("pwned"));
  EXPECT_EQ(dir_.Read("stdout.out"), std::to_string(FILE_TYPE_CHAR)) << "not the null device";
}

TEST_F(Win32RunProgramTest, OutputGoesWhereOursGoesWhenNotDiscarded) {
  Install(dir_, "prog.exe");
  RunProgram(files_, "prog", {"x"}, false);
  EXPECT_EQ(dir_.Read("stdout.out"),
            std::to_string(::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE))));
}

TEST_F(Win32RunProgramTest, ProgramIsLookedForOnlyInTheFolder) {
  struct Case {
    const char* label;
    const char* installed;  // in the folder; nullptr for none
    std::string program;
    bool runs;
  };
  const Case kCases[] = {
      {"name without extension runs NAME.exe", "zip.exe", "zip", true},
      {"name with extension runs as named", "zip.exe", "zip.exe", true},
      {"other extension runs as named", "tool.bin", "tool.bin", true},
      {"file without .exe is not taken", "zip", "zip", false},
      {"nothing in the folder, only on PATH", nullptr, "zip", false},
      {"a path is no program of the folder", nullptr, VELLICOR_ARGV_DUMP_PATH, false},
      {"a name with a quote cannot be given", nullptr, "zi\"p", false},
  };
  TempDir elsewhere;
  Install(elsewhere, "zip.exe");
  Install(elsewhere, "zip");
  const std::wstring path = std::filesystem::path(elsewhere.path()).wstring();
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PATH", path.c_str()));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    if (c.installed != nullptr) Install(dir, c.installed);
    RunProgram(files, c.program, {"arg"}, true);
    EXPECT_EQ(dir.Exists("argv.out"), c.runs);
    EXPECT_FALSE(elsewhere.Exists("argv.out"));
  }
}

TEST_F(Win32RunProgramTest, AnArgumentWithANulCannotBeGiven) {
  Install(dir_, "prog.exe");
  EXPECT_THROW(RunProgram(files_, "prog", {std::string("a\0b", 3)}, true), RunError);
  EXPECT_FALSE(dir_.Exists("argv.out"));
}

TEST_F(Win32RunProgramTest, TheBuiltInCopyReplacesAndLeavesNoTemporaryFile) {
  struct Case {
    const char* label;
    const char* source;  // content, or nullptr for no source
    const char* old_copy;
    bool copied;
  };
  const Case kCases[] = {
      {"new copy", "q>x\r\n", nullptr, true},
      {"over an older copy", "q>new\r\n", "old", true},
      {"empty source", "", "old", true},
      {"no source: the old copy goes", nullptr, "old", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    if (c.source != nullptr) dir.Write("QUIZ.TTF", c.source);
    if (c.old_copy != nullptr) dir.Write("trivia.q&a", c.old_copy);
    CopyFile(files, "QUIZ.TTF", "trivia.q&a");
    EXPECT_EQ(dir.Exists("trivia.q&a"), c.copied);
    if (c.copied) {
      EXPECT_EQ(dir.Read("trivia.q&a"), c.source);
    }
    EXPECT_EQ(dir.Names().size(), c.source != nullptr ? 2u : 0u);
  }
}

}  // namespace
}  // namespace vellicor

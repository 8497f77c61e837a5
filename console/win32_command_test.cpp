// What the Windows runner alone does: the PC character set in an argument, the console's
// handles for output that is not discarded, the names Windows reads in its own way. What
// both systems do is in command_contract_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/files.h"
#include "console/win32_api.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

void Install(const TempDir& dir, const std::string& name) {
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir.PathOf(name),
                             std::filesystem::copy_options::overwrite_existing);
}

class Win32RunProgramTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(Win32RunProgramTest, AnArgumentInThePcCharacterSetArrivesAsThatCharacter) {
  Install(dir_, "prog.exe");
  RunProgram(files_, "prog",
             {"\x81"
              "ber"},
             true);
  // Recorded in UTF-8: the PC's 0x81 is a u umlaut.
  EXPECT_EQ(dir_.Read("argv.out"), std::string("\xC3\xBC"
                                               "ber\0",
                                               6));
}

TEST_F(Win32RunProgramTest, OutputGoesWhereOursGoesWhenNotDiscarded) {
  Install(dir_, "prog.exe");
  RunProgram(files_, "prog", {"x"}, false);
  EXPECT_EQ(dir_.Read("stdout.type"),
            std::to_string(::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE))));
}

// Names that Windows would read as a path or cut at a quote never reach it.
TEST_F(Win32RunProgramTest, ANameWindowsWouldReadAsAPathIsNotRun) {
  struct Case {
    const char* label;
    std::string program;
  };
  const Case kCases[] = {
      {"backslash into a folder", "sub\\zip"},
      {"drive letter", "C:zip"},
      {"a quote", "zi\"p"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    Install(dir, "zip.exe");
    dir.MakeFolder("sub");
    Install(dir, "sub/zip.exe");
    RunProgram(files, c.program, {"arg"}, true);
    EXPECT_FALSE(dir.Exists("argv.out"));
    EXPECT_FALSE(dir.Exists("sub/argv.out"));
  }
}

}  // namespace
}  // namespace vellicor

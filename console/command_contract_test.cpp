// What the program runner does on both systems, with a real program run as a real process.
// What one system alone has (sessions and stopped programs, permission bits; the PC
// character set, the console's handles) is tested in command_test.cpp and
// win32_command_test.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/files.h"
#include "console/run_error.h"
#include "testing/error_code_of.h"
#include "testing/temp_dir.h"

#ifdef _WIN32
#include "console/win32_api.h"
#endif

namespace vellicor {
namespace {

using testing::ErrorCodeOf;
using testing::TempDir;

// Puts the test program into the folder under `name`, runnable.
void Install(const TempDir& dir, const std::string& name) {
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir.PathOf(name),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(dir.PathOf(name), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec);
}

std::vector<std::string> RecordedArguments(const TempDir& dir) {
  std::vector<std::string> arguments;
  const std::string content = dir.Read("argv.out");
  std::size_t begin = 0;
  for (std::size_t end; (end = content.find('\0', begin)) != std::string::npos; begin = end + 1)
    arguments.push_back(content.substr(begin, end - begin));
  return arguments;
}

// Sets the search path for programs for one test and puts the old one back.
class SearchPath {
 public:
  explicit SearchPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    Set(value);
  }
  ~SearchPath() { old_ ? Set(*old_) : Set(""); }
  SearchPath(const SearchPath&) = delete;
  SearchPath& operator=(const SearchPath&) = delete;

 private:
  static void Set(const std::string& value) {
#ifdef _WIN32
    ::SetEnvironmentVariableW(L"PATH", std::filesystem::path(value).wstring().c_str());
#else
    ::setenv("PATH", value.c_str(), 1);
#endif
  }

  std::optional<std::string> old_;
};

class RunProgramContractTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
};

// No shell or command interpreter comes between: its characters are plain characters of an
// argument.
TEST_F(RunProgramContractTest, EveryArgumentArrivesAsOneExactArgument) {
  Install(dir_, "prog.exe");
  const std::vector<std::string> arguments = {
      "-ex",         "A B.TRV",    "trivia.q&a", "",         "two  blanks",    "tab\there",
      "line\nbreak", "\"quoted\"", "in\"side",   "'single'", "back\\",         "back\\\\",
      "\\\"",        "a\\b\\\"c",  "a&b",        "a;b",      "x > pwned",      ">redirected",
      "a|b",         "^caret",     "%PATH%",     "!bang!",   "$(touch pwned)", "`touch pwned`",
      "*",           "?.ttf",      "(paren)",    "~",        "blank at end\\", "a b\\\\",
  };
  RunProgram(files_, "prog", arguments, true);
  EXPECT_EQ(RecordedArguments(dir_), arguments);
  EXPECT_FALSE(dir_.Exists("pwned"));
  EXPECT_FALSE(dir_.Exists("redirected"));
}

TEST_F(RunProgramContractTest, OnlyDiscardedOutputGoesToTheNullDevice) {
  Install(dir_, "prog.exe");
  RunProgram(files_, "prog", {}, true);
  EXPECT_EQ(dir_.Read("stdin.out"), "null");
  EXPECT_EQ(dir_.Read("stdout.out"), "null");
  RunProgram(files_, "prog", {}, false);
  EXPECT_EQ(dir_.Read("stdout.out"), "other");
}

// ... and gives the status that the program ended with (3 from the test program).
TEST_F(RunProgramContractTest, TheCallWaitsForTheProgramToEnd) {
  Install(dir_, "prog.exe");
  dir_.Write("slow", "");
  EXPECT_EQ(RunProgram(files_, "prog", {"x"}, true), 3);
  EXPECT_TRUE(dir_.Exists("end.out"));
}

// The program is a file of the folder, named bare: never one found along the search path,
// and never one given by a path, not even a path into the folder.
TEST_F(RunProgramContractTest, OnlyAProgramOfTheFolderNamedBareRuns) {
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
      {"nothing in the folder, only on the search path", nullptr, "zip", false},
      {"a path from the root", nullptr, VELLICOR_ARGV_DUMP_PATH, false},
      {"a path into the folder", "zip.exe", "./zip.exe", false},
      {"a path into the folder without extension", "zip.exe", "./zip", false},
      {"a path into a folder of the folder", nullptr, "sub/zip", false},
      {"a path up", nullptr, "../zip", false},
      {"the folder itself", nullptr, ".", false},
  };
  TempDir elsewhere;
  Install(elsewhere, "zip");
  Install(elsewhere, "zip.exe");
  SearchPath path(elsewhere.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    if (c.installed != nullptr) Install(dir, c.installed);
    dir.MakeFolder("sub");
    Install(dir, "sub/zip.exe");
    EXPECT_EQ(ErrorCodeOf([&] { RunProgram(files, c.program, {"arg"}, true); }), 0);
    EXPECT_EQ(dir.Exists("argv.out"), c.runs);
    EXPECT_FALSE(dir.Exists("sub/argv.out"));
    EXPECT_FALSE(elsewhere.Exists("argv.out"));
  }
}

TEST_F(RunProgramContractTest, AProgramThatCannotStartIsSilent) {
  struct Case {
    const char* label;
    void (*prepare)(const TempDir&);
  };
  const Case kCases[] = {
      {"missing", [](const TempDir&) {}},
      {"not a program",
       [](const TempDir& d) {
         d.Write("zip.exe", "echo this must not run > ran\n");
         std::filesystem::permissions(d.PathOf("zip.exe"), std::filesystem::perms::owner_all);
       }},
      {"a folder", [](const TempDir& d) { d.MakeFolder("zip.exe"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    c.prepare(dir);
    int status = 0;
    EXPECT_EQ(ErrorCodeOf([&] {
                status = RunProgram(files, "zip", {"-ex", "A.TRV", "trivia.q&a"}, true);
              }),
              0);
    EXPECT_EQ(status, kNoExitStatus);
    EXPECT_FALSE(dir.Exists("ran"));
    EXPECT_FALSE(dir.Exists("argv.out"));
  }
}

// A program installed with this one runs by its full path, in the folder, with its exact
// arguments; a path that is not full is not run, and one that is missing is silent.
TEST_F(RunProgramContractTest, AnInstalledProgramRunsByItsFullPathInTheFolder) {
  TempDir installed;
  Install(installed, "quorbelt.dat");
  struct Case {
    const char* label;
    std::string path;
    bool runs;
  };
  const Case kCases[] = {
      {"its full path", installed.PathOf("quorbelt.dat"), true},
      {"a path from the folder", "quorbelt.dat", false},
      {"a full path with nothing there", installed.PathOf("missing.dat"), false},
  };
  Install(dir_, "quorbelt.dat");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::string> arguments = {"-ex", "A B.TRV", "trivia.q&a"};
    EXPECT_EQ(ErrorCodeOf([&] { RunInstalledProgram(files_, c.path, arguments, true); }), 0);
    EXPECT_EQ(dir_.Exists("argv.out"), c.runs);
    if (c.runs) {
      EXPECT_EQ(RecordedArguments(dir_), arguments);
    }
    EXPECT_FALSE(installed.Exists("argv.out"));
    std::filesystem::remove(dir_.PathOf("argv.out"));
  }
}

// A name or an argument that would arrive cut short is an error, and nothing runs.
TEST_F(RunProgramContractTest, ANulInTheNameOrAnArgumentIsRefused) {
  Install(dir_, "prog.exe");
  struct Case {
    const char* label;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case kCases[] = {
      {"in an argument", "prog", {"ok", std::string("a\0b", 3)}},
      {"in the name", std::string("prog\0x", 6), {"ok"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorCodeOf([&] { RunProgram(files_, c.program, c.arguments, true); }),
              static_cast<int>(ErrorCode::kIllegalFunctionCall));
    EXPECT_FALSE(dir_.Exists("argv.out"));
  }
}

}  // namespace
}  // namespace vellicor

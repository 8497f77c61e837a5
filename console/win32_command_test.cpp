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
#include "testing/child_process.h"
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

// A run that dies while the program it started works (a converting run whose window was
// closed while its archiver works) leaves the folder held until that program ends: the run
// that waits gets its turn only then, and the folder gains no file for it.
TEST(Win32FolderLockTest, ARunThatDiesWhileItsProgramWorksKeepsTheFolderUntilTheProgramEnds) {
  TempDir dir;
  std::filesystem::copy_file(VELLICOR_HELD_PROGRAM_PATH, dir.PathOf("held.exe"));
  const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
  const std::wstring started_name = L"vellicor-test-started-" + tag;
  const std::wstring release_name = L"vellicor-test-release-" + tag;
  HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, started_name.c_str());
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, release_name.c_str());
  ASSERT_NE(started, nullptr);
  ASSERT_NE(release, nullptr);

  const std::wstring program = std::filesystem::path(VELLICOR_LOCKED_RUN_PATH).wstring();
  std::wstring line = L"\"" + program + L"\" \"" + std::filesystem::path(dir.path()).wstring() +
                      L"\" " + started_name + L" " + release_name;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION run{};
  ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &start, &run));
  ::CloseHandle(run.hThread);
  // Its program started, the run is ended as a closed window ends it.
  ASSERT_EQ(::WaitForSingleObject(started, 60000), WAIT_OBJECT_0);
  ASSERT_TRUE(::TerminateProcess(run.hProcess, 1));
  ASSERT_EQ(::WaitForSingleObject(run.hProcess, INFINITE), WAIT_OBJECT_0);
  ::CloseHandle(run.hProcess);

  EXPECT_EQ(testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {dir.path()}), 1)
      << "the folder was free while the dead run's program worked";
  ::SetEvent(release);
  DirectoryFileSystem waiting(dir.path());
  EXPECT_EQ(waiting.LockFolder(true), 0);
  waiting.UnlockFolder();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"held.exe"});
  ::CloseHandle(started);
  ::CloseHandle(release);
}

}  // namespace
}  // namespace vellicor

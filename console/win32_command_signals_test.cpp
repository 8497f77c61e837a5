// The command line's requests to end on the Windows console, pressed on a console of the
// probe's own (testdata/win32_settle_probe.cpp): before the run's file takes its name they end
// the run as the system would, and the old file stays; from then on the run makes its file
// and ends as a success, unless the file cannot take its name. Ctrl+Break and the window's
// closing take the same road; wine generates neither.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/whole_file.h"
#include "console/win32_api.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

// The probe's exit status, run on a console of its own so that its Ctrl+C reaches it alone.
DWORD RunOnItsOwnConsole(const std::vector<std::wstring>& arguments) {
  const std::wstring program = std::filesystem::path(VELLICOR_SETTLE_PROBE_PATH).wstring();
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &start, &process)) {
    ADD_FAILURE() << "the probe does not start: " << ::GetLastError();
    return 1000;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1000;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

TEST(Win32CommandSignalsTest, CtrlCEndsTheRunUntilItsFileTakesItsName) {
  struct Case {
    const char* label;
    const wchar_t* step;
    bool old_file;
    DWORD status;
    const char* content;
  };
  const Case kCases[] = {
      {"pressed at a write", L"write", true, STATUS_CONTROL_C_EXIT, "old"},
      {"pressed as the file takes its name", L"rename", false, 0, "new"},
      {"pressed as the file replaces the old one", L"rename", true, 0, "new"},
      // The press held back acts once the commit has failed.
      {"pressed as the name is refused", L"refused rename", true, STATUS_CONTROL_C_EXIT, "old"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.old_file) dir.Write("QUIZ.TTF", "old");
    EXPECT_EQ(RunOnItsOwnConsole({std::filesystem::path(dir.path()).wstring(), c.step}), c.status);
    EXPECT_EQ(dir.Exists("QUIZ.TTF") ? dir.Read("QUIZ.TTF") : "<none>", c.content);
    // A run that ended may leave its temporary file, for a later run to clear; nothing else.
    for (const std::string& name : dir.Names()) {
      if (name != "QUIZ.TTF") {
        EXPECT_NE(c.status, 0u) << name;
        EXPECT_TRUE(IsTemporaryName(name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vellicor

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/files.h"
#include "console/run_error.h"
#include "console/win32_api.h"
#include "testing/listed_names.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

class Win32FilesTest : public ::testing::Test {
 protected:
  std::wstring Wide(const std::wstring& name) const {
    return std::filesystem::path(dir_.path()).wstring() + L"\\" + name;
  }
  void Make(const std::wstring& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    HANDLE file = ::CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
    ::CloseHandle(file);
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    EXPECT_EQ(testing::ListedNames(files_, names), 0);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Content(const std::string& name) {
    const int fd = files_.Open(name, O_RDONLY, 0);
    if (fd < 0) return "<" + std::to_string(fd) + ">";
    std::string text(256, '\0');
    text.resize(static_cast<std::size_t>(files_.ReadAt(fd, text.data(), text.size(), 0)));
    files_.Close(fd);
    return text;
  }
  void Put(const std::string& name, const std::string& text, int flags) {
    const int fd = files_.Open(name, O_WRONLY | flags, 0666);
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(files_.Write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(files_.Close(fd), 0);
  }

  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(Win32FilesTest, ListsOrdinaryFilesWithTheirNamesInThePcCharacterSet) {
  Make(L"A.TTF");
  Make(L"b.ttf");
  Make(
      L"\u00FC"
      L"BER.TTF");      // the PC's 0x81
  Make(L"\u2603.TTF");  // no PC character: cannot be typed or shown
  Make(L"HIDDEN.TTF", FILE_ATTRIBUTE_HIDDEN);
  Make(L"SYSTEM.TTF", FILE_ATTRIBUTE_SYSTEM);
  Make(L".DOT.TTF");
  ASSERT_TRUE(::CreateDirectoryW(Wide(L"FOLDER.TTF").c_str(), nullptr));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.TTF", "b.ttf",
                                                "\x81"
                                                "BER.TTF"}));
}

TEST_F(Win32FilesTest, StatRegularAnswersForOrdinaryFilesAndHasEntryForAnyByExactName) {
  Make(L"QUIZ.TTF");
  Make(L"KEPT.TTF", FILE_ATTRIBUTE_READONLY);
  Make(L"HIDDEN.TTF", FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(::CreateDirectoryW(Wide(L"FOLDER.TTF").c_str(), nullptr));
  struct Case {
    const char* name;
    int result;
    int entry;  // whether anything at all has the name
  };
  const Case kCases[] = {
      {"QUIZ.TTF", 0, 1},
      {"quiz.ttf", 0, 1},  // the disk's own rule: names differ only in case
      {"KEPT.TTF", FileSystem::kReadOnlyFile, 1},
      {"HIDDEN.TTF", -ENOENT, 1},
      {"FOLDER.TTF", -ENOENT, 1},
      {"MISSING.TTF", -ENOENT, 0},
      {"con", -ENOENT, 0},  // a device is not a file of the folder
      {"nul", -ENOENT, 0},
      {"QUIZ.TTF:stream", -ENOENT, 0},
      {"Q*.TTF", -ENOENT, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegular(c.name), c.result);
    EXPECT_EQ(files_.HasEntry(c.name), c.entry);
  }
}

TEST_F(Win32FilesTest, ThroughALinkTheAnswerIsTheTargets) {
  Make(L"REAL.DAT");
  Make(L"KEPT.DAT", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(::CreateDirectoryW(Wide(L"FOLDER").c_str(), nullptr));
  struct Link {
    const wchar_t* name;
    const wchar_t* target;
    DWORD flags;
  };
  for (const Link& link : {Link{L"LINK.DAT", L"REAL.DAT", 0}, Link{L"KEPT.LNK", L"KEPT.DAT", 0},
                           Link{L"GONE.LNK", L"MISSING.DAT", 0},
                           Link{L"DIR.LNK", L"FOLDER", SYMBOLIC_LINK_FLAG_DIRECTORY}}) {
    // Wine answers yes and makes none.
    if (!::CreateSymbolicLinkW(Wide(link.name).c_str(), link.target, link.flags) ||
        ::GetFileAttributesW(Wide(link.name).c_str()) == INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "no symbolic links can be made here";
    }
  }
  struct Case {
    const char* name;
    int own;
    int through;
  };
  const Case kCases[] = {
      {"REAL.DAT", 0, 0},
      {"LINK.DAT", -ENOENT, 0},
      {"KEPT.LNK", -ENOENT, FileSystem::kReadOnlyFile},
      {"GONE.LNK", -ENOENT, -ENOENT},
      {"DIR.LNK", -ENOENT, -ENOENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegular(c.name), c.own);
    EXPECT_EQ(files_.StatRegularThroughLink(c.name), c.through);
  }
  EXPECT_EQ(Listed(), (std::vector<std::string>{"KEPT.DAT", "REAL.DAT"}));
}

TEST_F(Win32FilesTest, WritesGoToTheEndAndACutBackHolds) {
  Put("QUIZ.TTF", "abc", O_CREAT);
  Put("QUIZ.TTF", "de", O_APPEND);
  EXPECT_EQ(Content("QUIZ.TTF"), "abcde");

  const int fd = files_.Open("QUIZ.TTF", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_.Size(fd), 5);
  EXPECT_EQ(files_.Truncate(fd, 2), 0);
  EXPECT_EQ(files_.Write(fd, "Z", 1), 1);
  EXPECT_EQ(files_.Size(fd), 3);
  EXPECT_EQ(files_.Close(fd), 0);
  EXPECT_EQ(Content("QUIZ.TTF"), "abZ");

  const int reader = files_.Open("QUIZ.TTF", O_RDONLY, 0);
  ASSERT_GE(reader, 0);
  char got[8] = {};
  EXPECT_EQ(files_.ReadAt(reader, got, sizeof got, 1), 2);
  EXPECT_EQ(std::string(got, 2), "bZ");
  EXPECT_EQ(files_.ReadAt(reader, got, sizeof got, 10), 0);
  files_.Close(reader);
}

TEST_F(Win32FilesTest, SyncFlushesAWrittenFileAndTellsAHandleThatCannotBe) {
  Put("QUIZ.TTF", "abc", O_CREAT);
  const int fd = files_.Open("QUIZ.TTF", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files_.Write(fd, "de", 2), 2);
  EXPECT_EQ(files_.Sync(fd), 0);
  EXPECT_EQ(files_.Close(fd), 0);
  EXPECT_EQ(Content("QUIZ.TTF"), "abcde");
  // A handle without the right to write has nothing to flush: the refusal is told.
  const int reader = files_.Open("QUIZ.TTF", O_RDONLY, 0);
  ASSERT_GE(reader, 0);
  EXPECT_LT(files_.Sync(reader), 0);
  files_.Close(reader);
  EXPECT_EQ(files_.SyncFolder(), 0);
}

TEST_F(Win32FilesTest, OpenTakesNamesLiterallyAndRefusesWhatIsNoFile) {
  Put("OLD.TTF", "old", O_CREAT);
  ASSERT_TRUE(::CreateDirectoryW(Wide(L"FOLDER.TTF").c_str(), nullptr));
  struct Case {
    const char* name;
    int flags;
    int error;
  };
  const Case kCases[] = {
      {"OLD.TTF", O_WRONLY | O_CREAT | O_EXCL, -EEXIST},
      {"MISSING.TTF", O_RDONLY, -ENOENT},
      {"FOLDER.TTF", O_RDONLY, -EACCES},
      {"OLD.TTF:stream", O_WRONLY | O_CREAT, -EINVAL},
      {"sub\\OLD.TTF", O_RDONLY, -EINVAL},
      {"A*.TTF", O_WRONLY | O_CREAT, -EINVAL},
      {"\x01.TTF", O_WRONLY | O_CREAT, -EINVAL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.Open(c.name, c.flags, 0666), c.error);
  }
  EXPECT_EQ(Content("OLD.TTF"), "old");

  // A device's name in the folder is a file of that name, never the device.
  Put("nul", "kept", O_CREAT);
  EXPECT_EQ(Content("nul"), "kept");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"OLD.TTF", "nul"}));
  EXPECT_EQ(files_.Unlink("nul"), 0);
}

TEST_F(Win32FilesTest, RenameNeverReplacesUnlessAskedAndDeleteTakesExactlyTheName) {
  Put("A.TTF", "a", O_CREAT);
  Put("B.TTF", "b", O_CREAT);
  Put("A.TTF.BAK", "bak", O_CREAT);
  EXPECT_EQ(files_.RenameNoReplace("A.TTF", "B.TTF"), -EEXIST);
  EXPECT_EQ(Content("A.TTF"), "a");
  EXPECT_EQ(Content("B.TTF"), "b");
  EXPECT_EQ(files_.RenameNoReplace("A.TTF", "C.TTF"), 0);
  EXPECT_EQ(files_.RenameNoReplace("A.TTF", "D.TTF"), -ENOENT);
  EXPECT_EQ(files_.RenameReplace("C.TTF", "B.TTF"), 0);
  EXPECT_EQ(Content("B.TTF"), "a");

  EXPECT_EQ(files_.Unlink("B.TTF"), 0);
  EXPECT_EQ(files_.Unlink("B.TTF"), -ENOENT);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.TTF.BAK"}));
}

// As on Unix, a file's own read-only mark does not keep it from being replaced or removed:
// the built-in copy relies on it, so that an old copy never passes for a new one.
TEST_F(Win32FilesTest, AReadOnlyFileIsReplacedAndRemovedAsOnUnix) {
  Make(L"OLD.Q&A", FILE_ATTRIBUTE_READONLY);
  Make(L"KEPT.TTF", FILE_ATTRIBUTE_READONLY);
  Put("NEW.TMP", "new", O_CREAT);
  ASSERT_EQ(files_.StatRegular("OLD.Q&A"), FileSystem::kReadOnlyFile);
  EXPECT_EQ(files_.RenameReplace("NEW.TMP", "OLD.Q&A"), 0);
  EXPECT_EQ(Content("OLD.Q&A"), "new");
  EXPECT_EQ(files_.Unlink("KEPT.TTF"), 0);
  EXPECT_EQ(files_.Unlink("MISSING.TTF"), -ENOENT);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"OLD.Q&A"}));
}

// Two runs in one folder take turns; the lock belongs to the run (its thread) that took it.
TEST_F(Win32FilesTest, RunsInOneFolderTakeTurnsAndOtherFoldersAreFree) {
  TempDir other_folder;
  ASSERT_EQ(files_.LockFolder(false), 0);
  std::atomic<bool> got_turn = false;
  std::thread other_run([&] {
    DirectoryFileSystem same_folder(dir_.path());
    DirectoryFileSystem other(other_folder.path());
    EXPECT_EQ(same_folder.LockFolder(false), -EWOULDBLOCK);
    EXPECT_EQ(other.LockFolder(false), 0);
    other.UnlockFolder();
    EXPECT_EQ(same_folder.LockFolder(true), 0);
    got_turn = true;
    same_folder.UnlockFolder();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(got_turn) << "the other run went on while this one held the folder";
  files_.UnlockFolder();
  other_run.join();
  EXPECT_TRUE(got_turn);
  EXPECT_EQ(files_.LockFolder(false), 0);
  files_.UnlockFolder();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{}) << "the lock left a file";
}

// The exit status of another run that asks for the folder's lock.
DWORD OtherRunAsks(const std::string& folder) {
  std::wstring line = L"lock_probe \"" + std::filesystem::path(folder).wstring() + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(std::filesystem::path(VELLICOR_LOCK_PROBE_PATH).wstring().c_str(),
                        line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
    return 99;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 99;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

TEST_F(Win32FilesTest, AnotherProcessFindsTheFolderHeldUntilItIsGivenBack) {
  ASSERT_EQ(files_.LockFolder(false), 0);
  EXPECT_EQ(OtherRunAsks(dir_.path()), 1u);
  TempDir other_folder;
  EXPECT_EQ(OtherRunAsks(other_folder.path()), 0u);
  files_.UnlockFolder();
  EXPECT_EQ(OtherRunAsks(dir_.path()), 0u);
}

TEST(Win32FilesOpenTest, MissingFolderThrows) {
  TempDir dir;
  EXPECT_THROW(DirectoryFileSystem files(dir.PathOf("missing")), RunError);
}

}  // namespace
}  // namespace vellicor

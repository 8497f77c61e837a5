// What the Windows file system alone has: the file attributes that hide a file, names in the
// PC character set, names that differ only in case, devices and streams under a name. What
// both systems answer is in files_contract_test.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/win32_api.h"
#include "console/win32_wildcards.h"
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
  // The name the PC character set cannot show is passed over and told, "?" for what it lacks.
  std::unique_ptr<DirectoryListing> listing;
  ASSERT_EQ(files_.ListRegularFiles(listing), 0);
  std::vector<std::string> unshown;
  std::string name;
  for (int result; (result = listing->Next(name)) > 0;) {
    if (result == DirectoryListing::kUnshowable) unshown.push_back(name);
  }
  EXPECT_EQ(unshown, std::vector<std::string>{"?.TTF"});
}

// The command line's names are UTF-8: every name of the disk is one, also those that the
// PC character set cannot show.
TEST_F(Win32FilesTest, InUtf8EveryNameIsListedAndOpened) {
  Make(L"A.TTF");
  Make(L"\u00C7a.TTF");
  Make(L"\u65E5\u672C.TTF");
  DirectoryFileSystem utf8(dir_.path(), NameText::kUtf8);
  std::vector<std::string> names;
  EXPECT_EQ(testing::ListedNames(utf8, names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TTF",
                                             "\xC3\x87"
                                             "a.TTF",
                                             "\xE6\x97\xA5\xE6\x9C\xAC.TTF"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(utf8.StatRegular(name), 0);
    const int fd = utf8.Open(name, O_RDONLY, 0);
    EXPECT_GE(fd, 0);
    if (fd >= 0) utf8.Close(fd);
  }
  // Bytes that are no UTF-8 name no file.
  EXPECT_EQ(utf8.StatRegular("\xC7"
                             "a.TTF"),
            -ENOENT);
}

TEST_F(Win32FilesTest, ANameIsSpelledAsTheFolderHoldsIt) {
  Make(L"WORLD.TRV");
  Make(L"\u00C7a.TTF");
  struct Case {
    std::string asked;
    std::string spelled;
  };
  const Case kCases[] = {
      {"world.TRV", "WORLD.TRV"},
      {"WORLD.TRV", "WORLD.TRV"},
      {"\x80"
       "a.TTF",
       "\x80"
       "a.TTF"},  // the PC's capital C cedilla
      {"none.TRV", "none.TRV"},
      {"*.TRV", "*.TRV"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(files_.NameOnDisk(c.asked), c.spelled);
  }
}

TEST_F(Win32FilesTest, WildcardsMatchTheFilesOfTheFolderInTheOrderOfTheirNames) {
  Make(L"B.TTF");
  Make(L"A.TTF");
  Make(L"AB.TTF");
  Make(L"\u65E5.TTF");
  Make(L"notes.txt");
  ASSERT_TRUE(::CreateDirectoryW(Wide(L"C.TTF").c_str(), nullptr));
  const std::string folder = dir_.path() + "\\";
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case kCases[] = {
      {"*.TTF", {"A.TTF", "AB.TTF", "B.TTF", "\xE6\x97\xA5.TTF"}},
      {"?.TTF", {"A.TTF", "B.TTF", "\xE6\x97\xA5.TTF"}},
      {"n*", {"notes.txt"}},
      {"*.XYZ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back(folder + name);
    EXPECT_EQ(FilesMatching(folder + c.pattern), expected);
  }
}

TEST_F(Win32FilesTest, StatRegularAndHasEntryFollowTheDisksRulesForNames) {
  Make(L"QUIZ.TTF");
  Make(L"HIDDEN.TTF", FILE_ATTRIBUTE_HIDDEN);
  Make(L"SYSTEM.TTF", FILE_ATTRIBUTE_SYSTEM);
  struct Case {
    const char* name;
    int result;
    int entry;  // whether anything at all has the name
  };
  const Case kCases[] = {
      {"quiz.ttf", 0, 1},  // the disk's own rule: names differ only in case
      {"HIDDEN.TTF", -ENOENT, 1},
      {"SYSTEM.TTF", -ENOENT, 1},
      {"con", -ENOENT, 0},  // a device is not a file of the folder
      {"nul", -ENOENT, 0},
      {"QUIZ.TTF:stream", -ENOENT, 0},
      {"sub\\QUIZ.TTF", -ENOENT, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegular(c.name), c.result);
    EXPECT_EQ(files_.HasEntry(c.name), c.entry);
  }
}

// A handle without the right to write has nothing to flush: the refusal is told.
TEST_F(Win32FilesTest, SyncTellsAHandleThatCannotBeFlushed) {
  Put("QUIZ.TTF", "abc", O_CREAT);
  const int reader = files_.Open("QUIZ.TTF", O_RDONLY, 0);
  ASSERT_GE(reader, 0);
  EXPECT_LT(files_.Sync(reader), 0);
  files_.Close(reader);
  EXPECT_EQ(Content("QUIZ.TTF"), "abc");
}

TEST_F(Win32FilesTest, OpenTakesNamesLiterallyAndRefusesWhatIsNoFile) {
  Put("OLD.TTF", "old", O_CREAT);
  struct Case {
    const char* name;
    int flags;
    int error;
  };
  const Case kCases[] = {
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

}  // namespace
}  // namespace vellicor

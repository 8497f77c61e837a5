/*
 * Tests the name functions and the real file system with what POSIX systems offer: pipes, sockets,
 * permission bits, close-on-exec and names that hold a "*". The fixture opens a
 * DirectoryFileSystem on one temporary folder and keeps a second one as the outside that links and
 * paths may lead to. Tests lay out the entries with direct system calls, act through files_, and
 * then look at the disk again, often to see that a refused call changed nothing.
 */
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "testing/listed_names.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

TEST(WildcardMatchTest, MatchesStarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*.ttf" against "quiz.ttf.bak": ".ttf" matches at index 4, but the pattern ends at index 8
  // with ".bak" left. The star then takes more and more, no later ".ttf" turns up, and the name
  // ends with the pattern unfinished, so there is no match. The long row of "a" would take a
  // matcher that retries every star a very long time; this one goes back to the last star only.
  const Case kCases[] = {
      {"*.ttf", "quiz.ttf", true},
      {"*.ttf", "QUIZ.TTF", true},
      {"*.TTF", "quiz.Ttf", true},
      {"*.ttf", "quiz.ttf.bak", false},
      {"*.ttf", "quizttf", false},
      {"*.ttf", ".ttf", true},
      {"*.ttf", "ttf", false},
      {"quiz.ttf", "QUIZ.TTF", true},
      {"quiz.ttf", "quiz.tt", false},
      {"quiz.tt", "quiz.ttf", false},
      {"q?iz.ttf", "quiz.ttf", true},
      {"q?iz.ttf", "qiz.ttf", false},
      {"????", "abcd", true},
      {"????", "abc", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*b", "abab", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"zip.exe", "ZIP.EXE", true},
      {"trivia.q&a", "TRIVIA.Q&A", true},
      // Only ASCII letters fold; other bytes must be equal.
      {"\xc4.ttf", "\xe4.ttf", false},
      {"[ab].ttf", "a.ttf", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

TEST(IsHostFileNameTest, RefusesWhatCannotNameAFileHere) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Here only "/" and NUL are kept out of names, so "a*b?.ttf" is a good one. "..." is an ordinary
  // name too, unlike "." and "..". The row with the NUL gives its length, 3, as the text would
  // otherwise end after "a".
  const Case kCases[] = {
      {"QUIZ.TTF", true},
      {"trivia.q&a", true},
      {"a*b?.ttf", true},
      {"with blank", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/etc/passwd", false},
      {"../up", false},
      {std::string("a\0b", 3), false},
      {"...", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsHostFileName(c.name), c.ok);
  }
}

class DirectoryFileSystemTest : public ::testing::Test {
 protected:
  // Reads from offset 0 to the end whatever was read before, and leaves the descriptor open for
  // the caller. An error ends the content early, just as the end of the file does.
  std::string Read(int fd) {
    std::string content;
    char chunk[256];
    off_t offset = 0;
    for (;;) {
      ssize_t n = files_.ReadAt(fd, chunk, sizeof chunk, offset);
      if (n <= 0) return content;
      content.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
  }
  // Uses lstat, which looks at the link itself; stat would follow it and could not tell a link
  // from its target. A name that does not exist gives false.
  bool IsSymlink(const std::string& name) {
    struct stat st;
    return ::lstat(dir_.PathOf(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  TempDir dir_;
  TempDir outside_;
  // Declared after dir_, because it opens that folder when it is made.
  DirectoryFileSystem files_{dir_.path()};
};

// Puts one entry of each kind into the folder, all but two with a name ending in .ttf, so that the
// kind of an entry and not its name has to keep it out of the list.
TEST_F(DirectoryFileSystemTest, ListsOnlyRegularFilesInDirectoryOrder) {
  dir_.Write("a.ttf", "a");
  dir_.Write("B.TTF", "b");
  dir_.Write("plain", "");
  dir_.Write(".hidden", "h");
  ASSERT_EQ(::mkdir(dir_.PathOf("folder.ttf").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("a.ttf", dir_.PathOf("link.ttf").c_str()), 0);
  ASSERT_EQ(::symlink("missing", dir_.PathOf("dangling.ttf").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe.ttf").c_str(), 0600), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = dir_.PathOf("sock.ttf");
  // sun_path is a small fixed array. The size must be strictly less, which leaves room for the NUL
  // that strcpy adds.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // It is bind that makes the entry in the folder; the socket alone has no name there.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // The order a plain read of the directory gives, restricted to the regular files.
  std::vector<std::string> expected;
  // Reads the folder with the plain system calls, since the order of its entries is not fixed and
  // has to come from the folder itself.
  DIR* d = ::opendir(dir_.path().c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name == "a.ttf" || name == "B.TTF" || name == "plain") expected.push_back(name);
  }
  ::closedir(d);

  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(testing::ListedNames(files_, names), 0);
  EXPECT_EQ(names, expected);
  ::close(sock);
}

TEST_F(DirectoryFileSystemTest, StatRegularAnswersForRegularFilesAndHasEntryForAnyByExactName) {
  dir_.Write("quiz.ttf", "q");
  outside_.Write("target", "t");
  ASSERT_EQ(::mkdir(dir_.PathOf("folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("quiz.ttf", dir_.PathOf("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe").c_str(), 0600), 0);
  dir_.Write("locked.ttf", "");
  // Mode 0444 has no write bit for anyone, which is what kReadOnlyFile stands for.
  ASSERT_EQ(::chmod(dir_.PathOf("locked.ttf").c_str(), 0444), 0);
  // Takes the last part of the outside path and goes to it by way of "..", which works while both
  // folders have the same parent.
  std::string escape = "../" + outside_.path().substr(outside_.path().rfind('/') + 1) + "/target";
  struct Case {
    std::string name;
    int result;
    int entry;  // whether anything at all has the name
  };
  // "QUIZ.TTF" is not found although quiz.ttf exists: ignoring case is the work of WildcardMatch,
  // and these calls want the exact name. The link and the pipe are no regular files, but their
  // names are taken, so HasEntry gives 1.
  const Case kCases[] = {
      {"quiz.ttf", 0, 1},       {"QUIZ.TTF", -ENOENT, 0},
      {"qu?z.ttf", -ENOENT, 0}, {"missing", -ENOENT, 0},
      {"folder", -ENOENT, 1},   {"link", -ENOENT, 1},
      {"pipe", -ENOENT, 1},     {escape, -ENOENT, 0},
      {"", -ENOENT, 0},         {"locked.ttf", FileSystem::kReadOnlyFile, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegular(c.name), c.result);
    EXPECT_EQ(files_.HasEntry(c.name), c.entry);
  }
}

TEST_F(DirectoryFileSystemTest, StatRegularThroughLinkTakesALinkOnlyToARegularFile) {
  dir_.Write("quiz.ttf", "q");
  outside_.Write("target", "t");
  outside_.Write("locked", "");
  ASSERT_EQ(::chmod(outside_.PathOf("locked").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(outside_.PathOf("folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(outside_.PathOf("pipe").c_str(), 0600), 0);
  // One link for each kind of target, and one that leads nowhere. The pipe must be answered for
  // without an open that waits for its other end.
  for (const char* name : {"target", "locked", "folder", "pipe", "missing"}) {
    ASSERT_EQ(
        ::symlink(outside_.PathOf(name).c_str(), dir_.PathOf(std::string("to-") + name).c_str()),
        0);
  }
  // A relative link to another link, so that two have to be followed to reach the file.
  ASSERT_EQ(::symlink("to-target", dir_.PathOf("to-link").c_str()), 0);
  struct Case {
    std::string name;
    int result;
  };
  const Case kCases[] = {
      {"quiz.ttf", 0},         {"to-target", 0},
      {"to-link", 0},          {"to-locked", FileSystem::kReadOnlyFile},
      {"to-folder", -ENOENT},  {"to-pipe", -ENOENT},
      {"to-missing", -ENOENT}, {"TO-TARGET", -ENOENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegularThroughLink(c.name), c.result);
  }
}

TEST_F(DirectoryFileSystemTest, OpenRefusesLinksDirectoriesAndPipesAndClosesOnExec) {
  outside_.Write("target", "secret");
  ASSERT_EQ(::symlink(outside_.PathOf("target").c_str(), dir_.PathOf("link").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.PathOf("folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int flags;
  };
  // Reading a pipe by a plain open would wait as well, for a writer, so a mistake in either pipe
  // row can show as a test that hangs.
  const Case kCases[] = {
      {"link", O_WRONLY | O_CREAT | O_APPEND},
      {"link", O_RDONLY},
      {"folder", O_RDONLY},
      {"pipe", O_WRONLY | O_CREAT},  // would block for ever without a reader if opened plainly
      {"pipe", O_RDONLY},
      {"a/b", O_WRONLY | O_CREAT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int fd = files_.Open(c.name, c.flags, 0666);
    EXPECT_LT(fd, 0);
    if (fd >= 0) files_.Close(fd);
  }
  EXPECT_EQ(outside_.Read("target"), "secret");

  int fd = files_.Open("new.txt", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  // With this flag the descriptor is closed when the process starts another program, which
  // therefore cannot get at the file through it.
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(files_.Write(fd, "abc", 3), 3);
  EXPECT_EQ(files_.Size(fd), 3);
  // Of the three bytes written one is left, hence "a" below.
  EXPECT_EQ(files_.Truncate(fd, 1), 0);
  EXPECT_EQ(files_.Close(fd), 0);
  EXPECT_EQ(dir_.Read("new.txt"), "a");
}

TEST_F(DirectoryFileSystemTest, SyncsTellWhetherTheSystemKeptTheData) {
  const int fd = files_.Open("new.txt", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files_.Write(fd, "abc", 3), 3);
  EXPECT_EQ(files_.Sync(fd), 0);
  EXPECT_EQ(files_.Close(fd), 0);
  EXPECT_EQ(files_.SyncFolder(), 0);
  // A descriptor that is no longer open: the failure is told, not passed over.
  EXPECT_EQ(files_.Sync(fd), -EBADF);
}

// The handle stays open as long as the object lives, so without the flag a program started
// meanwhile would inherit it.
TEST_F(DirectoryFileSystemTest, DirectoryHandleClosesOnExec) {
  EXPECT_NE(::fcntl(files_.DirectoryHandle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(DirectoryFileSystemTest, ReadAtReadsFromTheGivenOffset) {
  dir_.Write("data", "0123456789");
  int fd = files_.Open("data", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  char got[4] = {};
  // Reads the end of the file first. If that moved a position that later reads depend on, the full
  // read below would not give all ten digits.
  EXPECT_EQ(files_.ReadAt(fd, got, 4, 6), 4);
  EXPECT_EQ(std::string(got, 4), "6789");
  EXPECT_EQ(Read(fd), "0123456789");
  files_.Close(fd);
}

TEST_F(DirectoryFileSystemTest, RenameNoReplaceNeverReplaces) {
  dir_.Write("old", "old content");
  dir_.Write("taken", "taken content");
  EXPECT_EQ(files_.RenameNoReplace("old", "taken"), -EEXIST);
  EXPECT_EQ(dir_.Read("old"), "old content");
  EXPECT_EQ(dir_.Read("taken"), "taken content");

  ASSERT_EQ(::symlink("nowhere", dir_.PathOf("dangling").c_str()), 0);
  // The name is taken even though its target does not exist, and the link must still be there
  // afterwards.
  EXPECT_EQ(files_.RenameNoReplace("old", "dangling"), -EEXIST);
  EXPECT_TRUE(IsSymlink("dangling"));

  EXPECT_EQ(files_.RenameNoReplace("missing", "new"), -ENOENT);
  EXPECT_EQ(files_.RenameNoReplace("old", "new"), 0);
  EXPECT_FALSE(dir_.Exists("old"));
  EXPECT_EQ(dir_.Read("new"), "old content");
  EXPECT_EQ(files_.RenameNoReplace("new", "../escaped"), -EINVAL);
}

// Writing through the link would change the file outside; the name itself has to change hands, and
// the target keeps its content.
TEST_F(DirectoryFileSystemTest, RenameReplaceReplacesALinkItself) {
  outside_.Write("target", "keep me");
  ASSERT_EQ(::symlink(outside_.PathOf("target").c_str(), dir_.PathOf("dest").c_str()), 0);
  dir_.Write("src", "new");
  EXPECT_EQ(files_.RenameReplace("src", "dest"), 0);
  EXPECT_FALSE(IsSymlink("dest"));
  EXPECT_EQ(dir_.Read("dest"), "new");
  EXPECT_EQ(outside_.Read("target"), "keep me");
}

// "a*b" is a real file name here. Taken as a pattern it would remove axb too, so that file must
// survive, and the second call must find nothing more to remove.
TEST_F(DirectoryFileSystemTest, UnlinkRemovesExactlyTheName) {
  dir_.Write("a*b", "star");
  dir_.Write("axb", "x");
  EXPECT_EQ(files_.Unlink("a*b"), 0);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"axb"});
  EXPECT_EQ(files_.Unlink("a*b"), -ENOENT);
  ASSERT_EQ(::mkdir(dir_.PathOf("folder").c_str(), 0700), 0);
  // The exact error that Linux gives for unlink on a folder.
  EXPECT_EQ(files_.Unlink("folder"), -EISDIR);
}

// Two runs in one folder: one holds the folder, the other is told so or waits; the folder
// gains no file for it.
TEST_F(DirectoryFileSystemTest, OneRunAtATimeHoldsTheFolder) {
  // A second object on the same folder plays the other run. One thread is enough, as here the lock
  // belongs to the object's own directory handle and not to the thread.
  DirectoryFileSystem other(dir_.path());
  EXPECT_EQ(files_.LockFolder(false), 0);
  EXPECT_EQ(files_.LockFolder(false), 0) << "asked again by the run that holds it";
  EXPECT_EQ(other.LockFolder(false), -EWOULDBLOCK);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{});
  // One release is enough although the lock was asked for twice: the requests are not counted. If
  // they were, the waiting call below would block for ever.
  files_.UnlockFolder();
  EXPECT_EQ(other.LockFolder(true), 0);
  // The roles are now reversed: the first run has to find the folder held by the other.
  EXPECT_EQ(files_.LockFolder(false), -EWOULDBLOCK);
  other.UnlockFolder();
  EXPECT_EQ(files_.LockFolder(false), 0);
  files_.UnlockFolder();
}

// The error has to come out of the constructor, with the code for a path that was not found; any
// other type of exception is not caught here and fails the test.
TEST(DirectoryFileSystemOpenTest, MissingDirectoryThrows) {
  TempDir dir;
  try {
    DirectoryFileSystem files(dir.PathOf("missing"));
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kPathNotFound);
  }
}

}  // namespace
}  // namespace vellicor

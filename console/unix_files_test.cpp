// What the Unix file system alone has: pipes, sockets and permission bits under a name,
// names that differ only in case, descriptors closed for the programs we run. What both
// systems answer is in files_contract_test.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/files.h"
#include "testing/listed_names.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

class UnixFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TempDir outside_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(UnixFilesTest, ListsNoPipesNoSocketsAndNoLinks) {
  dir_.Write("a.ttf", "a");
  ASSERT_EQ(::symlink("a.ttf", dir_.PathOf("link.ttf").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe.ttf").c_str(), 0600), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = dir_.PathOf("sock.ttf");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> names;
  EXPECT_EQ(testing::ListedNames(files_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"a.ttf"});
  ::close(sock);
}

TEST_F(UnixFilesTest, NamesAreExactAndAPipeIsNoFile) {
  dir_.Write("quiz.ttf", "q");
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(outside_.PathOf("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(outside_.PathOf("pipe").c_str(), dir_.PathOf("to-pipe").c_str()), 0);
  ASSERT_EQ(::symlink("quiz.ttf", dir_.PathOf("to-quiz").c_str()), 0);
  struct Case {
    const char* name;
    int own;
    int through;
    int entry;  // whether anything at all has the name
  };
  const Case kCases[] = {
      {"quiz.ttf", 0, 0, 1},
      {"QUIZ.TTF", -ENOENT, -ENOENT, 0},
      {"pipe", -ENOENT, -ENOENT, 1},
      {"to-pipe", -ENOENT, -ENOENT, 1},
      {"TO-QUIZ", -ENOENT, -ENOENT, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_.StatRegular(c.name), c.own);
    EXPECT_EQ(files_.StatRegularThroughLink(c.name), c.through);
    EXPECT_EQ(files_.HasEntry(c.name), c.entry);
  }
}

// A permission bit for anybody is enough: only a file nobody may write is read-only.
TEST_F(UnixFilesTest, AFileIsReadOnlyOnlyWhenNobodyMayWriteIt) {
  struct Case {
    mode_t mode;
    int result;
  };
  const Case kCases[] = {
      {0644, 0}, {0444, FileSystem::kReadOnlyFile}, {0400, FileSystem::kReadOnlyFile}, {0464, 0},
      {0446, 0}, {0000, FileSystem::kReadOnlyFile},
  };
  dir_.Write("f", "");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(dir_.PathOf("f").c_str(), c.mode), 0);
    EXPECT_EQ(files_.StatRegular("f"), c.result);
  }
}

TEST_F(UnixFilesTest, APipeCannotHoldUpAnOpenAndDescriptorsCloseOnExec) {
  ASSERT_EQ(::mkfifo(dir_.PathOf("pipe").c_str(), 0600), 0);
  // Either would block for ever without a reader or a writer if opened plainly.
  for (const int flags : {O_WRONLY | O_CREAT, O_RDONLY}) {
    SCOPED_TRACE(flags);
    const int fd = files_.Open("pipe", flags, 0666);
    EXPECT_LT(fd, 0);
    if (fd >= 0) files_.Close(fd);
  }
  const int fd = files_.Open("new.txt", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(files_.Close(fd), 0);
  EXPECT_NE(::fcntl(files_.DirectoryHandle(), F_GETFD) & FD_CLOEXEC, 0);
}

// A descriptor that is no longer open: the failure is told, not passed over.
TEST_F(UnixFilesTest, ASyncOfAClosedDescriptorFails) {
  const int fd = files_.Open("new.txt", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files_.Close(fd), 0);
  EXPECT_EQ(files_.Sync(fd), -EBADF);
}

// "*" and "?" are characters of a Unix name like any other.
TEST_F(UnixFilesTest, UnlinkTakesWildcardsAsCharactersAndNoFolder) {
  dir_.Write("a*b", "star");
  dir_.Write("axb", "x");
  EXPECT_EQ(files_.Unlink("a*b"), 0);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"axb"});
  EXPECT_EQ(files_.Unlink("a*b"), -ENOENT);
  ASSERT_EQ(::mkdir(dir_.PathOf("folder").c_str(), 0700), 0);
  EXPECT_EQ(files_.Unlink("folder"), -EISDIR);
}

// On Unix a lock belongs to its handle: a second handle in the same thread is another run.
TEST_F(UnixFilesTest, ASecondHandleOnTheFolderIsAnotherRun) {
  DirectoryFileSystem other(dir_.path());
  EXPECT_EQ(files_.LockFolder(false), 0);
  EXPECT_EQ(files_.LockFolder(false), 0) << "asked again by the run that holds it";
  EXPECT_EQ(other.LockFolder(false), -EWOULDBLOCK);
  files_.UnlockFolder();
  EXPECT_EQ(other.LockFolder(true), 0);
  EXPECT_EQ(files_.LockFolder(false), -EWOULDBLOCK);
  other.UnlockFolder();
  EXPECT_EQ(files_.LockFolder(false), 0);
  files_.UnlockFolder();
}

// Only Unix watches the wait through a descriptor; Windows waits in LockFolder(true).
TEST_F(UnixFilesTest, AWatchedWaitEndsOnceTheOtherRunGivesTheFolderBack) {
  DirectoryFileSystem other(dir_.path());
  ASSERT_EQ(other.LockFolder(false), 0);
  const int ready = files_.BeginFolderWait();
  ASSERT_GE(ready, 0);
  pollfd watch{ready, POLLIN, 0};
  EXPECT_EQ(::poll(&watch, 1, 200), 0) << "the wait ended while the folder was held";
  EXPECT_EQ(files_.LockFolder(false), -EWOULDBLOCK);
  other.UnlockFolder();
  EXPECT_EQ(::poll(&watch, 1, 5000), 1);
  EXPECT_EQ(files_.LockFolder(false), 0);
  files_.EndFolderWait();
  EXPECT_EQ(other.LockFolder(false), -EWOULDBLOCK) << "the lock the wait took went with it";
  files_.UnlockFolder();
  EXPECT_EQ(other.LockFolder(false), 0);
  other.UnlockFolder();
}

}  // namespace
}  // namespace vellicor

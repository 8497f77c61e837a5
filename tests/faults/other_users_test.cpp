// Whole runs of the screens over files that other users or other runs own: a file replaced
// after the found-file screen's y stays its user's, a file the user may write in a folder it
// may not is written over in place, and a record that cannot be added over an end-of-file
// mark leaves the file as it was.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "testing/entry_keys.h"
#include "testing/faulty_files.h"
#include "testing/session.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {
namespace {

const std::string kOldFile = "t>Old\r\nb>Owner\r\nq>kept\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n";
const TypedQuestion kQuestion = {{"Which?"}, {"this", "that"}, "2", {}};
const std::string kRecord = "q>Which?\r\n1>this\r\n2>that\r\na>2\r\nc>\r\n";

// Adding a question to a saved file that ends with an end-of-file mark: a record that cannot
// be written leaves the file byte for byte as it was, the mark included.
TEST(OtherRunsTest, ARecordThatCannotBeAddedOverAMarkLeavesTheFileAsItWas) {
  const std::string marked = kOldFile + "\x1a";
  for (const int error_number : {EFBIG, ENOSPC}) {
    SCOPED_TRACE(error_number);
    KeyScript keys;
    keys.Keys("2").Keys("2").Line("1");
    Enter(keys, kQuestion);
    Review(keys, "y");
    SessionOptions options;
    options.keys = keys;
    options.files = {{"QUIZ.TTF", marked}};
    options.wrap_files = [error_number](FileSystem& real) {
      auto faulty = std::make_unique<FaultyFileSystem>(real);
      faulty->FailCallsFrom(FileOp::kWrite, 1, error_number);
      return std::unique_ptr<FileSystem>(std::move(faulty));
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 255) << result.Dump();
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), marked);
  }
  SCOPED_TRACE("written");
  KeyScript keys;
  keys.Keys("2").Keys("2").Line("1");
  Enter(keys, kQuestion);
  Review(keys, "y").Keys("e");
  const SessionResult result = RunKeys(keys, {{"QUIZ.TTF", marked}});
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kOldFile + kRecord);
}

#ifndef _WIN32
constexpr uid_t kNobody = 65534;

struct FileState {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t inode = 0;
};

FileState StateOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

// The superuser answers y over another user's private file: the new file is still that user's
// and still private, so that its user can go on adding to it and nobody else can read it.
TEST(OtherUsersTest, YOverAnotherUsersFileLeavesItTheirsAndAsPrivate) {
  if (::geteuid() != 0) {
    std::cout << "needs the superuser, to replace a file of the user nobody\n";
    GTEST_SKIP() << "needs the superuser";
  }
  KeyScript keys;
  keys.Keys("1").Line("quiz").Keys("y").Line("New").Line("Me");
  SessionOptions options;
  options.keys = keys;
  options.files = {{"QUIZ.TTF", kOldFile}};
  FileState before;
  options.prepare = [&](TempDir& dir) {
    const std::string path = dir.PathOf("QUIZ.TTF");
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    before = StateOf(path);
  };
  const SessionResult result = RunSession(std::move(options));
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>New\r\nb>Me\r\n");
  const FileState after = StateOf(result.dir->PathOf("QUIZ.TTF"));
  EXPECT_EQ(after.uid, kNobody);
  EXPECT_EQ(after.gid, kNobody);
  EXPECT_EQ(after.mode, 0600u);
  EXPECT_NE(after.inode, before.inode) << "replaced, not written over";
}

// Run as the user nobody, which may write the file but not make one beside it (its own file
// in root's folder), or may make one but not keep the file's owner (root's file that everyone
// may write, in a folder where everyone may make files): y writes the file over in place, as
// the user could by hand, and the file stays its owner's.
TEST(OtherUsersTest, YWhereNoFileCanReplaceItWritesItOverInPlace) {
  if (::geteuid() != 0) {
    std::cout << "needs the superuser, to run the screens as the user nobody\n";
    GTEST_SKIP() << "needs the superuser";
  }
  struct Case {
    const char* label;
    mode_t folder_mode;
    uid_t owner;
    mode_t file_mode;
  };
  const Case kCases[] = {
      {"its own file in root's folder", 0755, kNobody, 0644},
      {"root's file that everyone writes, in a shared folder", 01777, 0, 0666},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir report;
    ASSERT_EQ(::chmod(report.path().c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KeyScript keys;
      keys.Keys("1").Line("quiz").Keys("y").Line("New").Line("Me");
      Enter(keys, kQuestion);
      Review(keys, "y").Keys("e");
      SessionOptions options;
      options.keys = keys;
      options.files = {{"QUIZ.TTF", kOldFile}};
      options.prepare = [&](TempDir& dir) {
        const std::string path = dir.PathOf("QUIZ.TTF");
        const FileState before = [&] {
          if (::chown(path.c_str(), c.owner, c.owner) != 0 ||
              ::chmod(path.c_str(), c.file_mode) != 0 ||
              ::chmod(dir.path().c_str(), c.folder_mode) != 0) {
            ::_exit(100);
          }
          return StateOf(path);
        }();
        report.Write("dir", dir.path());
        report.Write("inode", std::to_string(before.inode));
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
          ::_exit(101);
        }
      };
      const SessionResult result = RunSession(std::move(options));
      report.Write("screen", result.Dump());
      ::_exit(result.status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(report.PathOf("screen"));
    const std::string dir = ReadAll(report.PathOf("dir"));
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(ReadAll(dir + "/QUIZ.TTF"), "t>New\r\nb>Me\r\n" + kRecord);
    const FileState after = StateOf(dir + "/QUIZ.TTF");
    EXPECT_EQ(std::to_string(after.inode), ReadAll(report.PathOf("inode")));
    EXPECT_EQ(after.uid, c.owner);
    EXPECT_EQ(after.mode, c.file_mode);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    std::filesystem::remove_all(dir);
  }
}
#endif

}  // namespace
}  // namespace vellicor::testing

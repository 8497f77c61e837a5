// The whole-file core, on both systems, over the real file system and over the
// fault-injecting one: a file appears whole under its name or not at all, and no temporary
// file outlives a failure.

#include "console/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/files.h"
#include "testing/child_process.h"
#include "testing/faulty_files.h"
#include "testing/recording_files.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOp;
using testing::TempDir;
using Step = WholeFileFailure::Step;

struct Realisation {
  const char* name;
  bool faulty;
};

void PrintTo(const Realisation& realisation, std::ostream* out) { *out << realisation.name; }

std::string Describe(const std::optional<WholeFileFailure>& failure) {
  if (!failure) return "no failure";
  return "step " + std::to_string(static_cast<int>(failure->step)) + ", errno " +
         std::to_string(failure->error_number);
}

// Writes `content` in pieces of `piece` bytes through a whole file and commits it.
std::optional<WholeFileFailure> WriteWhole(FileSystem& files, const std::string& name,
                                           const std::string& content, Replace replace,
                                           std::size_t piece = 4096) {
  WholeFile file(files);
  if (auto failure = file.Create()) return failure;
  for (std::size_t at = 0; at < content.size(); at += piece) {
    file.Write(std::string_view(content).substr(at, piece));
  }
  return file.Commit(name, replace);
}

class WholeFileFaultTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DirectoryFileSystem real_{dir_.path()};
  FaultyFileSystem faulty_{real_};
};

class WholeFileContractTest : public ::testing::TestWithParam<Realisation> {
 protected:
  FileSystem& files() { return GetParam().faulty ? static_cast<FileSystem&>(faulty_) : real_; }

  TempDir dir_;
  DirectoryFileSystem real_{dir_.path()};
  FaultyFileSystem faulty_{real_};
};

TEST_P(WholeFileContractTest, TheFileTakesItsNameWithEveryByteAndNoTemporaryIsLeft) {
  std::string large;
  for (int i = 0; i < 300000; ++i) large.push_back(static_cast<char>(i * 13 % 256));
  struct Case {
    const char* label;
    std::string content;
    const char* old;  // nullptr: the name is free
    Replace replace;
  };
  const Case kCases[] = {
      {"a free name", "t>T\r\nb>A\r\n", nullptr, Replace::kNever},
      {"over a longer file", "new", "an older and longer file", Replace::kUnlessProtected},
      {"empty, over a file", "", "old", Replace::kAnything},
      {"many pieces", large, nullptr, Replace::kNever},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem real(dir.path());
    FaultyFileSystem faulty(real);
    FileSystem& files = GetParam().faulty ? static_cast<FileSystem&>(faulty) : real;
    if (c.old != nullptr) dir.Write("QUIZ.TTF", c.old);
    EXPECT_EQ(WriteWhole(files, "QUIZ.TTF", c.content, c.replace), std::nullopt);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), c.content);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
  }
}

TEST_P(WholeFileContractTest, TheReplaceRuleDecidesWhatANameThatIsTakenKeeps) {
  struct Case {
    const char* label;
    Replace replace;
    bool protect;
    std::optional<Step> failure;  // none: replaced
    int error_number;
  };
  const Case kCases[] = {
      {"never, over a file", Replace::kNever, false, Step::kRename, EEXIST},
      {"never, over a protected file", Replace::kNever, true, Step::kRename, EEXIST},
      {"unless protected, over a file", Replace::kUnlessProtected, false, std::nullopt, 0},
      {"unless protected, over a protected file", Replace::kUnlessProtected, true, Step::kProtected,
       0},
      {"anything, over a protected file", Replace::kAnything, true, std::nullopt, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem real(dir.path());
    FaultyFileSystem faulty(real);
    FileSystem& files = GetParam().faulty ? static_cast<FileSystem&>(faulty) : real;
    dir.Write("QUIZ.TTF", "old");
    if (c.protect) dir.MakeReadOnly("QUIZ.TTF");
    const auto failure = WriteWhole(files, "QUIZ.TTF", "new", c.replace);
    if (c.failure) {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->step, *c.failure);
      EXPECT_EQ(failure->error_number, c.error_number);
      EXPECT_EQ(dir.Read("QUIZ.TTF"), "old");
    } else {
      EXPECT_EQ(failure, std::nullopt) << Describe(failure);
      EXPECT_EQ(dir.Read("QUIZ.TTF"), "new");
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
  }
}

// On the disk before it takes the name, renamed while it is still open (held), so that no
// starting run takes it for a dead run's on its way, and the name on the disk before the file
// counts as made: a power cut leaves what stood there or the whole new file. A file that is
// replaced gives its mode and owner to the new one before the rename.
TEST_P(WholeFileContractTest, TheFileIsSyncedRenamedWhileOpenThenClosedAndTheFolderSynced) {
  auto calls = std::make_shared<testing::FileCalls>();
  testing::RecordingFileSystem recording(files(), calls);
  for (Replace replace : {Replace::kNever, Replace::kUnlessProtected, Replace::kAnything}) {
    SCOPED_TRACE(static_cast<int>(replace));
    calls->clear();
    WholeFile file(recording);
    ASSERT_EQ(file.Create(), std::nullopt);
    const std::string temporary = file.temporary_name();
    EXPECT_TRUE(IsTemporaryName(temporary)) << temporary;
    file.Write(std::string(5000, 'q'));
    ASSERT_EQ(file.Commit("QUIZ.TTF", replace), std::nullopt);
    std::vector<std::string> expected = {temporary + ": write 5000", temporary + ": sync"};
    if (replace == Replace::kUnlessProtected) {
      expected.push_back(temporary + ": keep owner and mode of QUIZ.TTF");
    }
    expected.insert(expected.end(),
                    {"rename " + temporary + " to QUIZ.TTF", "QUIZ.TTF: close", "folder: sync"});
    EXPECT_EQ(*calls, expected);
  }
}

TEST_P(WholeFileContractTest, FilesMadeAtOnceHaveTemporaryNamesOfTheirOwn) {
  WholeFile first(files());
  WholeFile second(files());
  ASSERT_EQ(first.Create(), std::nullopt);
  ASSERT_EQ(second.Create(), std::nullopt);
  EXPECT_NE(first.temporary_name(), second.temporary_name());
  first.Write("first");
  second.Write("second");
  EXPECT_EQ(second.Commit("B.TTF", Replace::kNever), std::nullopt);
  EXPECT_EQ(first.Commit("A.TTF", Replace::kNever), std::nullopt);
  EXPECT_EQ(dir_.Read("A.TTF"), "first");
  EXPECT_EQ(dir_.Read("B.TTF"), "second");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"A.TTF", "B.TTF"}));
}

TEST_P(WholeFileContractTest, AFileGivenUpLeavesNothing) {
  dir_.Write("QUIZ.TTF", "old");
  {
    WholeFile file(files());
    ASSERT_EQ(file.Create(), std::nullopt);
    file.Write("never finished");
  }
  WholeFile file(files());
  ASSERT_EQ(file.Create(), std::nullopt);
  file.Write("given up");
  file.Discard();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "old");
}

// What stood under the name stays whole whichever call fails, and the temporary file goes;
// only a close or a folder sync that fails after the rename leaves the new file in place.
TEST_F(WholeFileFaultTest, AFailingCallLeavesTheOldFileWholeAndNoTemporary) {
  struct Case {
    const char* label;
    std::function<void(FaultyFileSystem&)> fault;
    Step step;
    int error_number;
  };
  const Case kCases[] = {
      {"open", [](FaultyFileSystem& f) { f.FailCall(FileOp::kOpen, 1, EACCES); }, Step::kCreate,
       EACCES},
      {"first write", [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EIO); }, Step::kWrite,
       EIO},
      {"a later write", [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 3, EFBIG); },
       Step::kWrite, EFBIG},
      {"disk full mid-write", [](FaultyFileSystem& f) { f.FailWritesAfter(5000); }, Step::kWrite,
       ENOSPC},
      {"sync", [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EIO); }, Step::kWrite, EIO},
      {"close, after the rename",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 1, ENOSPC); }, Step::kClose, ENOSPC},
      {"rename", [](FaultyFileSystem& f) { f.FailCall(FileOp::kRename, 1, EIO); }, Step::kRename,
       EIO},
      {"look-up of the name", [](FaultyFileSystem& f) { f.FailCall(FileOp::kMayWrite, 1, EACCES); },
       Step::kRename, EACCES},
      {"look-up of its owner", [](FaultyFileSystem& f) { f.FailCall(FileOp::kKeepOwner, 1, EIO); },
       Step::kRename, EIO},
      {"folder sync", [](FaultyFileSystem& f) { f.FailCall(FileOp::kSyncFolder, 1, EIO); },
       Step::kSyncFolder, EIO},
  };
  const std::string content(20000, 'n');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    dir_.Write("QUIZ.TTF", "old");
    FaultyFileSystem faulty(real_);
    c.fault(faulty);
    const auto failure = WriteWhole(faulty, "QUIZ.TTF", content, Replace::kUnlessProtected);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, c.step);
    EXPECT_EQ(failure->error_number, c.error_number);
    // Past the rename the new file is in place; before it the old one stays.
    const bool in_place = c.step == Step::kSyncFolder || c.step == Step::kClose;
    EXPECT_EQ(dir_.Read("QUIZ.TTF"), in_place ? content : "old");
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
  }
}

// A folder where an open file cannot be held still gets its file: only the clearing of dead
// runs' files needs the hold, and it removes nothing it cannot hold itself.
TEST_F(WholeFileFaultTest, AFileThatCannotBeHeldIsStillWritten) {
  faulty_.FailCallsFrom(FileOp::kHold, 1, ENOLCK);
  EXPECT_EQ(WriteWhole(faulty_, "QUIZ.TTF", "new", Replace::kNever), std::nullopt);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
}

// Another run that clears dead runs' files the moment this one made its temporary file, before
// it held it, takes it away: the file is made under another name.
TEST_P(WholeFileContractTest, ATemporaryClearedBeforeItIsHeldIsGivenUpForAnother) {
  class ClearedAtTheHold : public testing::FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    int Open(const std::string& name, int flags, mode_t mode) override {
      last_opened_ = name;
      return FileSystemWrapper::Open(name, flags, mode);
    }
    int HoldOpenFile(int fd) override {
      if (holds_++ == 0) RemoveUnheld(last_opened_);
      return FileSystemWrapper::HoldOpenFile(fd);
    }
    std::string last_opened_;
    int holds_ = 0;
  } cleared(files());
  EXPECT_EQ(WriteWhole(cleared, "QUIZ.TTF", "new", Replace::kNever), std::nullopt);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
#ifndef _WIN32
  // Windows never lets it go while it is open: there the first name is kept.
  EXPECT_EQ(cleared.holds_, 2) << "the first temporary file was given up";
#endif
}

TEST_P(WholeFileContractTest, ClearingRemovesOnlyWhatDeadRunsOfThisProgramLeft) {
  const std::string dead =
      std::string(kTemporaryPrefix) + "999999-0" + std::string(kTemporarySuffix);
  // A user's own files, among them near misses of every form the program makes (the
  // archiver's names are exactly six letters or digits after ".trv": one more is not one).
  const std::vector<std::string> kept = {".profile",
                                         ".QUIZ.TTF.new",
                                         ".trv12",
                                         ".vellicor",
                                         "QUIZ.TTF",
                                         "vellicor-1-0.tmp",
                                         ".vellicor-notes.tmp",
                                         ".copy-notes.tmp",
                                         ".vellicor-12.tmp",
                                         ".vellicor-012-0.tmp",
                                         ".vellicor-12-.tmp",
                                         ".vellicor-12-3.tmp.bak",
                                         ".copy-12-x.tmp",
                                         ".trvA1b2C",
                                         ".trvA1b2C3d",
                                         ".trv-1b2c3"};
  const std::vector<std::string> kept_unless_held = {".copy-77-3.tmp", ".trvA1b2C3"};
  for (bool folder_held : {false, true}) {
    SCOPED_TRACE(folder_held ? "folder held" : "folder not held");
    dir_.Write(dead, "left by a killed run");
    for (const std::string& name : kept) dir_.Write(name, "someone's");
    for (const std::string& name : kept_unless_held) dir_.Write(name, "left");
    WholeFile live(files());
    ASSERT_EQ(live.Create(), std::nullopt);
    live.Write("in the making");

    ClearDeadTemporaries(files(), folder_held);
    std::vector<std::string> expected = kept;
    expected.push_back(live.temporary_name());
    if (!folder_held)
      expected.insert(expected.end(), kept_unless_held.begin(), kept_unless_held.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.Names(), expected);

    EXPECT_EQ(live.Commit("LIVE.TTF", Replace::kNever), std::nullopt);
    EXPECT_EQ(dir_.Read("LIVE.TTF"), "in the making");
    real_.Unlink("LIVE.TTF");
  }
}

// Only the exact forms the program and its archiver make count as their temporary files.
TEST(TemporaryNameTest, OnlyTheExactFormsCount) {
  struct Case {
    const char* name;
    bool whole_file;
    bool old_copy;
    bool archiver;
  };
  const Case kCases[] = {
      {".vellicor-4194000-3.tmp", true, false, false},
      {".vellicor-1-0.tmp", true, false, false},
      {".vellicor-notes.tmp", false, false, false},
      {".vellicor-12.tmp", false, false, false},
      {".vellicor-0-1.tmp", false, false, false},
      {".vellicor-012-1.tmp", false, false, false},
      {".vellicor-12-01.tmp", false, false, false},
      {".vellicor-12-.tmp", false, false, false},
      {".vellicor--3.tmp", false, false, false},
      {".vellicor-1-2-3.tmp", false, false, false},
      {".vellicor-+1-2.tmp", false, false, false},
      {".vellicor-1-2.tmp ", false, false, false},
      {".vellicor-1-2.TMP", false, false, false},
      {".copy-77-3.tmp", false, true, false},
      {".copy-notes.tmp", false, false, false},
      {".copy-77.tmp", false, false, false},
      {".trvA1b2C3", false, false, true},
      {".trv00ff1a", false, false, true},
      {".trvA1b2C", false, false, false},
      {".trvA1b2C3d", false, false, false},
      {".trv-1b2c3", false, false, false},
      {".TRVA1b2C3", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTemporaryName(c.name), c.whole_file);
    EXPECT_EQ(IsOldCopyTemporaryName(c.name), c.old_copy);
    EXPECT_EQ(IsArchiverTemporaryName(c.name), c.archiver);
  }
}

// Another run starts in the folder just as this one's file is to take its name: its clearing
// of dead runs' files finds the temporary file held, and the file takes its name.
TEST_P(WholeFileContractTest, ARunStartingAtTheRenameLeavesTheLiveTemporary) {
  class AnotherRunStartsAtTheRename : public testing::FileSystemWrapper {
   public:
    AnotherRunStartsAtTheRename(FileSystem& target, const std::string& path)
        : FileSystemWrapper(target), another_run_(path) {}
    int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override {
      ClearDeadTemporaries(another_run_, true);
      cleared_ = true;
      return FileSystemWrapper::RenameHeld(fd, from, to, replace);
    }
    DirectoryFileSystem another_run_;
    bool cleared_ = false;
  } starting(files(), dir_.path());
  for (Replace replace : {Replace::kNever, Replace::kUnlessProtected}) {
    SCOPED_TRACE(static_cast<int>(replace));
    EXPECT_EQ(WriteWhole(starting, "QUIZ.TTF", "new", replace), std::nullopt);
    EXPECT_TRUE(starting.cleared_);
    EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
    if (replace == Replace::kNever) dir_.Write("QUIZ.TTF", "old");
  }
}

// Where the old file's owner cannot be kept it is written over in place: it is the same file,
// with the new bytes and no temporary file left.
TEST_F(WholeFileFaultTest, AnOwnerThatCannotBeKeptHasItsFileWrittenInPlace) {
  dir_.Write("QUIZ.TTF", "an old and longer file");
  const int old_fd = real_.Open("QUIZ.TTF", O_RDONLY, 0);
  ASSERT_GE(old_fd, 0);
  faulty_.FailCall(FileOp::kKeepOwner, 1, EPERM);
  EXPECT_EQ(WriteWhole(faulty_, "QUIZ.TTF", "new", Replace::kUnlessProtected), std::nullopt);
  char seen[32] = {};
  EXPECT_EQ(real_.ReadAt(old_fd, seen, sizeof seen, 0), 3) << "the same file";
  EXPECT_EQ(std::string(seen, 3), "new");
  real_.Close(old_fd);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
}

// Written in place, as its user could by hand where no file can be made beside it; a file that
// is not there is not made.
TEST_P(WholeFileContractTest, WriteInPlaceWritesTheSameFileOver) {
  dir_.Write("QUIZ.TTF", "an old and longer file");
  EXPECT_EQ(WriteInPlace(files(), "QUIZ.TTF", "t>New\r\nb>Me\r\n"), std::nullopt);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "t>New\r\nb>Me\r\n");
  const auto missing = WriteInPlace(files(), "NONE.TTF", "x");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->step, Step::kInPlaceOpen);
  EXPECT_EQ(missing->error_number, ENOENT);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
}

TEST(WriteAllTest, ShortWritesGoOnAndAWriteThatTakesNothingIsAFullDisk) {
  // Takes at most `most` bytes a call; a negative `most` is that errno.
  class Takes : public testing::FileSystemWrapper {
   public:
    Takes(FileSystem& target, std::vector<ssize_t> answers)
        : FileSystemWrapper(target), answers_(std::move(answers)) {}
    ssize_t Write(int fd, const void* data, std::size_t size) override {
      const ssize_t most = calls_ < answers_.size() ? answers_[calls_] : 1 << 20;
      ++calls_;
      if (most < 0) return most;
      return FileSystemWrapper::Write(fd, data, std::min(size, static_cast<std::size_t>(most)));
    }
    std::vector<ssize_t> answers_;
    std::size_t calls_ = 0;
  };
  struct Case {
    const char* label;
    std::vector<ssize_t> answers;
    int result;
    std::string written;
    std::size_t calls;
  };
  const Case kCases[] = {
      {"at once", {}, 0, "abcdefgh", 1},
      {"a byte at a time", {1, 1, 1, 1, 1, 1, 1, 1}, 0, "abcdefgh", 8},
      {"short, then the rest", {3}, 0, "abcdefgh", 2},
      {"nothing taken", {3, 0}, -ENOSPC, "abc", 2},
      {"a failure", {5, -EIO}, -EIO, "abcde", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem real(dir.path());
    Takes takes(real, c.answers);
    const int fd = real.Open("out", O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(takes, fd, "abcdefgh"), c.result);
    real.Close(fd);
    EXPECT_EQ(dir.Read("out"), c.written);
    EXPECT_EQ(takes.calls_, c.calls);
  }
}

#ifndef _WIN32
struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Owner OwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

constexpr uid_t kNobody = 65534;

// Gives the file or folder at `path` the access list entry `entry` as setfacl -m takes it.
bool SetAccessList(const std::string& path, const std::string& entry) {
  return testing::RunToEnd(SETFACL_PATH, {"-m", entry, path}) == 0;
}

// The file's access list as the system keeps it, empty for none.
std::string AccessListOf(const std::string& path) {
  char list[1024];
  const ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", list, sizeof list);
  return size > 0 ? std::string(list, static_cast<std::size_t>(size)) : std::string();
}

// The replaced file's user keeps it as theirs: nobody gains a look at a private file, and its
// owner can still write it after the superuser replaced it.
TEST_P(WholeFileContractTest, AReplacedFileKeepsItsModeAndOwner) {
  const bool superuser = ::geteuid() == 0;
  struct Case {
    const char* label;
    mode_t mode;
    bool theirs;  // owned by another user (needs the superuser)
  };
  const Case kCases[] = {
      {"private", 0600, false},
      {"the group reads", 0640, false},
      {"everyone reads", 0644, false},
      {"another user's, private", 0600, true},
      {"another user's, the group writes", 0660, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    if (c.theirs && !superuser) {
      std::cout << "needs the superuser: " << c.label << " not tried\n";
      continue;
    }
    dir_.Write("QUIZ.TTF", "old");
    const std::string path = dir_.PathOf("QUIZ.TTF");
    if (c.theirs) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const Owner before = OwnerOf(path);
    const mode_t mask = ::umask(022);
    const auto failure = WriteWhole(files(), "QUIZ.TTF", "new", Replace::kUnlessProtected);
    ::umask(mask);
    EXPECT_EQ(failure, std::nullopt) << Describe(failure);
    EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
    const Owner after = OwnerOf(path);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
  }
}

// Run as another user (nobody) in a folder everyone may write: a file it may not write is never
// replaced, whoever owns it; a file it may write but whose owner it cannot keep is written over
// in place and stays its owner's; its own file is replaced.
TEST(WholeFileAsAnotherUserTest, WhatTheUserMayNotWriteIsNeverReplacedOrTakenOver) {
  if (::geteuid() != 0) {
    std::cout << "needs the superuser, to run a part of it as the user nobody\n";
    GTEST_SKIP() << "needs the superuser";
  }
  struct Case {
    const char* label;
    uid_t owner;
    mode_t mode;
    const char* access_list;  // an entry of it, or none
    std::optional<Step> failure;
    bool replaced;  // else the old file, written over or not
  };
  const Case kCases[] = {
      {"root's, everyone reads", 0, 0644, nullptr, Step::kProtected, false},
      {"root's, private", 0, 0600, nullptr, Step::kProtected, false},
      {"root's, nobody may write", 0, 0444, nullptr, Step::kProtected, false},
      {"root's, everyone writes", 0, 0666, nullptr, std::nullopt, false},
      {"its own, private", kNobody, 0600, nullptr, std::nullopt, true},
      {"its own, write-protected", kNobody, 0400, nullptr, Step::kProtected, false},
      {"root's, everyone writes, its list keeps nobody out", 0, 0666, "u:nobody:r--",
       Step::kProtected, false},
      {"root's, everyone reads, its list lets nobody write", 0, 0644, "u:nobody:rw-", std::nullopt,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    dir.Write("QUIZ.TTF", "old");
    const std::string path = dir.PathOf("QUIZ.TTF");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner == 0 ? 0 : kNobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.access_list) {
      ASSERT_TRUE(SetAccessList(path, c.access_list));
    }
    const Owner before = OwnerOf(path);
    const std::string list_before = AccessListOf(path);
    struct stat old_identity {};
    ASSERT_EQ(::stat(path.c_str(), &old_identity), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(100);
      }
      DirectoryFileSystem files(dir.path());
      const auto failure = WriteWhole(files, "QUIZ.TTF", "new", Replace::kUnlessProtected);
      ::_exit(failure ? 1 + static_cast<int>(failure->step) : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), c.failure ? 1 + static_cast<int>(*c.failure) : 0);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), c.failure ? "old" : "new");
    const Owner after = OwnerOf(path);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(after.mode, before.mode);
    struct stat identity {};
    ASSERT_EQ(::stat(path.c_str(), &identity), 0);
    EXPECT_EQ(identity.st_ino != old_identity.st_ino, c.replaced);
    EXPECT_EQ(AccessListOf(path), list_before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
  }
}

// A replaced file keeps the access list its user gave it, and gains none: a list that the
// folder gives new files by default is not the old file's.
TEST(WholeFileAccessListTest, AReplacedFileKeepsItsAccessListAndGainsNone) {
  struct Case {
    const char* label;
    const char* file_list;    // an entry of the file's list, or none
    const char* folder_list;  // an entry of the folder's default list, or none
  };
  const Case kCases[] = {
      {"a list that lets another user write", "u:nobody:rw-", nullptr},
      {"a list that keeps another user out", "u:nobody:---", nullptr},
      {"none, in a folder that gives one", nullptr, "d:u:nobody:rwx"},
      {"its own, in a folder that gives another", "u:nobody:r--", "d:u:nobody:rwx"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.folder_list) {
      ASSERT_TRUE(SetAccessList(dir.path(), c.folder_list));
    }
    dir.Write("QUIZ.TTF", "old");
    const std::string path = dir.PathOf("QUIZ.TTF");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (c.file_list) {
      ASSERT_TRUE(SetAccessList(path, c.file_list));
    } else {
      ASSERT_EQ(::removexattr(path.c_str(), "system.posix_acl_access"), 0);
    }
    const Owner before = OwnerOf(path);
    const std::string list_before = AccessListOf(path);
    ASSERT_EQ(list_before.empty(), c.file_list == nullptr);
    struct stat old_identity {};
    ASSERT_EQ(::stat(path.c_str(), &old_identity), 0);
    DirectoryFileSystem files(dir.path());
    const auto failure = WriteWhole(files, "QUIZ.TTF", "new", Replace::kUnlessProtected);
    EXPECT_EQ(failure, std::nullopt) << Describe(failure);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), "new");
    struct stat identity {};
    ASSERT_EQ(::stat(path.c_str(), &identity), 0);
    EXPECT_NE(identity.st_ino, old_identity.st_ino) << "replaced";
    EXPECT_EQ(AccessListOf(path), list_before);
    EXPECT_EQ(OwnerOf(path).mode, before.mode);
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Realisations, WholeFileContractTest,
                         ::testing::Values(Realisation{"Directory", false},
                                           Realisation{"Faulty", true}),
                         [](const ::testing::TestParamInfo<Realisation>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace vellicor

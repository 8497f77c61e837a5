// The whole-file core, on both systems, over the real file system and over the
// fault-injecting one: a file appears whole under its name or not at all, and no temporary
// file outlives a failure.

#include "console/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/files.h"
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

// On the disk before it takes the name, and the name on the disk before the file counts as
// made: a power cut leaves what stood there or the whole new file.
TEST_P(WholeFileContractTest, TheFileIsSyncedAndClosedBeforeItsRenameAndTheFolderAfterIt) {
  auto calls = std::make_shared<testing::FileCalls>();
  testing::RecordingFileSystem recording(files(), calls);
  for (Replace replace : {Replace::kNever, Replace::kUnlessProtected, Replace::kAnything}) {
    calls->clear();
    WholeFile file(recording);
    ASSERT_EQ(file.Create(), std::nullopt);
    const std::string temporary = file.temporary_name();
    EXPECT_TRUE(temporary.starts_with(kTemporaryPrefix)) << temporary;
    file.Write(std::string(5000, 'q'));
    ASSERT_EQ(file.Commit("QUIZ.TTF", replace), std::nullopt);
    EXPECT_EQ(*calls, (std::vector<std::string>{
                          temporary + ": write 5000", temporary + ": sync", temporary + ": close",
                          "rename " + temporary + " to QUIZ.TTF", "folder: sync"}));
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
// only a folder that cannot be synced leaves the new file in place (its name may be lost).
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
      {"close", [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 1, ENOSPC); }, Step::kClose,
       ENOSPC},
      {"rename", [](FaultyFileSystem& f) { f.FailCall(FileOp::kRename, 1, EIO); }, Step::kRename,
       EIO},
      {"look-up of the name", [](FaultyFileSystem& f) { f.FailCall(FileOp::kStat, 1, EACCES); },
       Step::kRename, EACCES},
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
    EXPECT_EQ(dir_.Read("QUIZ.TTF"), c.step == Step::kSyncFolder ? content : "old");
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
  // The archiver's names are exactly six letters or digits after ".trv": one more is not one.
  const std::vector<std::string> kept = {".profile",        ".QUIZ.TTF.new", ".trv12",
                                         ".trvA1b2C3d",     ".vellicor",     "QUIZ.TTF",
                                         "vellicor-1-0.tmp"};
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

INSTANTIATE_TEST_SUITE_P(Realisations, WholeFileContractTest,
                         ::testing::Values(Realisation{"Directory", false},
                                           Realisation{"Faulty", true}),
                         [](const ::testing::TestParamInfo<Realisation>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace vellicor

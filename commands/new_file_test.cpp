// The command line's new file over the console's whole-file core: the calls it makes, in
// their order, the replace rule that import's --force asks for, and the file written over in
// place where the folder refuses a new one.

#include "commands/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/faulty_files.h"
#include "testing/recording_files.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {
namespace {

TEST(NewFileTest, WritesAndSyncsBeforeARenameThatNeverReplacesThenClosesAndSyncsTheFolder) {
  TempDir dir;
  DirectoryFileSystem real(dir.path());
  auto calls = std::make_shared<FileCalls>();
  RecordingFileSystem recording(real, calls);
  NewFile file(recording, "QUIZ.TTF");
  ASSERT_EQ(file.Create(), std::nullopt);
  const std::vector<std::string> made = dir.Names();
  ASSERT_EQ(made.size(), 1u);
  const std::string& temporary = made.front();
  file.Write(std::string(100000, 'q'));
  ASSERT_EQ(file.Commit(false), std::nullopt);
  EXPECT_EQ(*calls,
            (std::vector<std::string>{temporary + ": write 65536", temporary + ": write 34464",
                                      temporary + ": sync", "rename " + temporary + " to QUIZ.TTF",
                                      "QUIZ.TTF: close", "folder: sync"}));
  EXPECT_EQ(dir.Read("QUIZ.TTF"), std::string(100000, 'q'));
}

// A file of the name that appears while the bank is read (the command looked before it began)
// is not replaced without --force.
TEST(NewFileTest, AFileThatAppearsMeanwhileIsNotReplacedWithoutForce) {
  TempDir dir;
  DirectoryFileSystem files(dir.path());
  NewFile file(files, "QUIZ.TTF");
  ASSERT_EQ(file.Create(), std::nullopt);
  file.Write(std::string(100000, 'q'));
  dir.Write("QUIZ.TTF", "someone else's");
  EXPECT_EQ(file.Commit(false), "File already exists");
  EXPECT_EQ(dir.Read("QUIZ.TTF"), "someone else's");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
}

// The archiver's and the built-in copy's files are made only while their run holds the folder:
// while another run holds it (it may be converting) they are that run's and stay; once it is
// free they are a dead run's and go.
TEST(NewFileTest, ItClearsTheArchiversAndTheCopysFilesOnlyWhileNoRunHoldsTheFolder) {
  TempDir dir;
  const std::vector<std::string> converting = {".copy-77-3.tmp", ".trvA1b2C3"};
  for (const std::string& name : converting) dir.Write(name, "a converting run's");
  DirectoryFileSystem files(dir.path()), other_run(dir.path());
  ASSERT_EQ(other_run.LockFolder(false), 0);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held by another run" : "free");
    NewFile file(files, "QUIZ.TTF");
    ASSERT_EQ(file.Create(), std::nullopt);
    ASSERT_EQ(file.Commit(true), std::nullopt);
    std::vector<std::string> expected = {"QUIZ.TTF"};
    if (held) expected.insert(expected.begin(), converting.begin(), converting.end());
    EXPECT_EQ(dir.Names(), expected);
    other_run.UnlockFolder();
  }
}

// Where the folder refuses the temporary file (the user may write the file, not the folder),
// a replacement is made whole in memory and only then written over the file in place: a bank
// that fails before the commit, a new file beyond what is held, a file that became
// write-protected meanwhile and a failure of the writing itself are each told as what they
// are, and only the last touches the old file.
TEST(NewFileTest, WhereNoFileCanBeMadeBesideItTheFileIsWrittenOverInPlaceOnceWhole) {
  const std::string kOld = "t>Old\r\nb>Owner\r\n";
  const std::string kNew = std::string((1 << 20) + 1, 'q');
  struct Case {
    const char* label;
    bool replace;
    std::size_t limit;
    std::function<void(FaultyFileSystem&, TempDir&)> before_commit;
    std::optional<std::string> error;
    bool old_kept;
  };
  const std::string refused = "no temporary file can be made beside it: Path/File access error";
  const Case kCases[] = {
      {"written over", true, NewFile::kInPlaceLimit, {}, std::nullopt, false},
      {"without --force", false, NewFile::kInPlaceLimit, {}, refused, true},
      {"beyond what is held",
       true,
       1 << 20,
       {},
       refused + ", and the new file is larger than the 1 MB held to write it over in place",
       true},
      {"write-protected meanwhile", true, NewFile::kInPlaceLimit,
       [](FaultyFileSystem&, TempDir& dir) { dir.MakeReadOnly("QUIZ.TTF"); },
       "write-protected; it is never replaced", true},
      {"cannot be opened", true, NewFile::kInPlaceLimit,
       [](FaultyFileSystem& f, TempDir&) { f.FailCall(FileOp::kOpen, 2, EIO); },
       "cannot be written over in place, as no file can be made beside it: Device I/O error", true},
      {"a full disk", true, NewFile::kInPlaceLimit,
       [](FaultyFileSystem& f, TempDir&) { f.FailWritesAfter(5000); },
       "written over in place, as no file can be made beside it, and it may hold only part of "
       "the new file: Disk full",
       false},
      {"the sync", true, NewFile::kInPlaceLimit,
       [](FaultyFileSystem& f, TempDir&) { f.FailCall(FileOp::kSync, 1, EIO); },
       "written over in place, as no file can be made beside it, and it may hold only part of "
       "the new file: Device fault",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("QUIZ.TTF", kOld);
    struct stat before {};
    ASSERT_EQ(::stat(dir.PathOf("QUIZ.TTF").c_str(), &before), 0);
    DirectoryFileSystem real(dir.path());
    FaultyFileSystem faulty(real);
    faulty.FailCall(FileOp::kOpen, 1, EACCES);
    NewFile file(faulty, "QUIZ.TTF", c.limit);
    const std::optional<std::string> created = file.Create(c.replace);
    if (!c.replace) {
      EXPECT_EQ(created, c.error);
      EXPECT_EQ(dir.Read("QUIZ.TTF"), kOld);
      continue;
    }
    ASSERT_EQ(created, std::nullopt);
    file.Write(kNew);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kOld) << "untouched until the commit";
    if (c.before_commit) c.before_commit(faulty, dir);
    EXPECT_EQ(file.Commit(true), c.error);
    const std::string now = dir.Read("QUIZ.TTF");
    if (c.old_kept) {
      EXPECT_EQ(now, kOld);
    } else if (!c.error) {
      EXPECT_EQ(now, kNew);
    } else {
      EXPECT_NE(now, kOld);
    }
    struct stat after {};
    ASSERT_EQ(::stat(dir.PathOf("QUIZ.TTF").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"QUIZ.TTF"});
  }
}

// A folder that refuses the new file, with no file of the name to write over: nothing is made.
TEST(NewFileTest, WhereNoFileCanBeMadeAndNoneStandsTheCreateFails) {
  TempDir dir;
  DirectoryFileSystem real(dir.path());
  FaultyFileSystem faulty(real);
  faulty.FailCall(FileOp::kOpen, 1, EACCES);
  NewFile file(faulty, "QUIZ.TTF");
  EXPECT_EQ(file.Create(true), "no temporary file can be made beside it: Path/File access error");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellicor::testing

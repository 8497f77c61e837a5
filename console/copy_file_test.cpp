// The built-in copy, on both systems.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/files.h"
#include "testing/faulty_files.h"
#include "testing/recording_files.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOp;
using testing::TempDir;

class CopyFileTest : public ::testing::Test {
 protected:
  // outside_ holds the target of the planted link, apart from the folder that files_ works in.
  // dir_ must be declared before files_, which opens its path.
  TempDir dir_;
  TempDir outside_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(CopyFileTest, CopiesByteForByteAndReplacesTheDestination) {
  std::string large;
  // As 7 and 256 share no factor, the bytes run through all 256 values, NUL and line ends
  // included. With buffers of 65536 bytes, 200000 make three full ones and a rest of 3392.
  for (int i = 0; i < 200000; ++i) large.push_back(static_cast<char>(i * 7 % 256));
  struct Case {
    const char* label;
    std::string source;
    const char* old_copy;  // nullptr for none
  };
  // The longer old copy would leave its tail behind if the destination were overwritten in place.
  // For the empty source the first read gives 0, which counts as a finished copy of no bytes.
  const Case kCases[] = {
      {"new copy", "q>x\r\n", nullptr},
      {"over an older and longer copy", "q>new\r\n", "an older and longer transfer file"},
      {"empty source", "", "old"},
      {"many buffers full", large, "old"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    dir.Write("QUIZ.TTF", c.source);
    if (c.old_copy != nullptr) dir.Write("trivia.q&a", c.old_copy);
    CopyFile(files, "QUIZ.TTF", "trivia.q&a");
    EXPECT_EQ(dir.Read("trivia.q&a"), c.source);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), c.source);
    // The list of names also shows that no temporary file is left.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TTF", "trivia.q&a"}));
  }
}

TEST_F(CopyFileTest, APlantedLinkIsReplacedNotWrittenThrough) {
  dir_.Write("QUIZ.TTF", "t>quiz\r\n");
  outside_.Write("victim", "precious");
  if (!dir_.MakeLink("trivia.q&a", outside_.PathOf("victim")))
    GTEST_SKIP() << "no symbolic links can be made here";
  CopyFile(files_, "QUIZ.TTF", "trivia.q&a");
  // StatRegular does not follow links, so 0 means that the link itself has gone; reading the text
  // alone would not tell.
  EXPECT_EQ(files_.StatRegular("trivia.q&a"), 0) << "a file, no link";
  EXPECT_EQ(dir_.Read("trivia.q&a"), "t>quiz\r\n");
  EXPECT_EQ(outside_.Read("victim"), "precious");
}

// The copy is on the disk before it takes the destination's name, and the name is on the
// disk before the copy counts as made: a power cut leaves the old file or the whole copy.
TEST_F(CopyFileTest, TheCopyIsSyncedBeforeItsRenameAndTheFolderAfterIt) {
  // Less than one buffer, so the copy is a single write of 5000.
  dir_.Write("QUIZ.TTF", std::string(5000, 'q'));
  auto calls = std::make_shared<testing::FileCalls>();
  testing::RecordingFileSystem recording(files_, calls);
  CopyFile(recording, "QUIZ.TTF", "trivia.q&a");
  ASSERT_EQ(dir_.Read("trivia.q&a"), std::string(5000, 'q'));
  const auto rename = std::find_if(calls->begin(), calls->end(), [](const std::string& call) {
    return call.starts_with("rename ") && call.ends_with(" to trivia.q&a");
  });
  ASSERT_NE(rename, calls->end());
  // The temporary's name is not known beforehand and is cut out of the recorded "rename X to
  // trivia.q&a": it starts after the 7 characters of "rename " and ends at " to ".
  const std::string temporary = rename->substr(7, rename->find(" to ") - 7);
  EXPECT_EQ(testing::CallsOn({calls->begin(), rename}, temporary),
            (std::vector<std::string>{"write 5000", "sync"}));
  // The copy is closed only after the rename: it stays open and held while it changes names, so no
  // other run can take it for a dead run's file.
  EXPECT_EQ(std::vector<std::string>(rename + 1, calls->end()),
            (std::vector<std::string>{"trivia.q&a: close", "folder: sync"}));
}

// A failed copy leaves neither a temporary file nor the old destination: an old transfer
// file must never pass for the copy of the question file.
TEST_F(CopyFileTest, FailuresAreSilentAndLeaveNoTemporaryFileAndNoOldDestination) {
  struct Case {
    const char* label;
    const char* source;
    std::function<void(FaultyFileSystem&)> fault;
  };
  // The numbers count calls of one kind within a copy. Open 1 and close 1 are the source's, open 2
  // and close 2 the temporary's; read 1 brings the 5000 bytes and read 2 finds the end. The
  // failures of close 2 and of the folder's sync come when the copy already bears the
  // destination's name, so CopyFile has to remove it again.
  const Case kCases[] = {
      {"missing source", "missing.ttf", [](FaultyFileSystem&) {}},
      {"source is a link", "link.ttf", [](FaultyFileSystem&) {}},
      {"temporary cannot be created", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kOpen, 2, EACCES); }},
      {"disk full", "QUIZ.TTF", [](FaultyFileSystem& f) { f.FailWritesAfter(10); }},
      {"write fault", "QUIZ.TTF", [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EIO); }},
      {"close fails", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 2, ENOSPC); }},
      {"rename fails", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRename, 1, EIO); }},
      {"the copy cannot be synced", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EIO); }},
      {"the folder cannot be synced after the rename", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSyncFolder, 1, EIO); }},
      {"source unreadable", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRead, 1, EIO); }},
      {"source unreadable at its end", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRead, 2, EIO); }},
  };
  dir_.Write("QUIZ.TTF", std::string(5000, 'q'));
  const bool links = testing::LinksAreSeen() && dir_.MakeLink("link.ttf", "QUIZ.TTF");
  // Taken before any destination exists, so one comparison per case shows that the temporary and
  // the destination are both gone and the source is still there.
  const std::vector<std::string> without_destination = dir_.Names();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    if (std::string(c.source) == "link.ttf" && !links) continue;  // no links can be made here
    // Written anew for each case, since the failed copy before it removed the destination.
    dir_.Write("trivia.q&a", "old");
    // A new wrapper per case starts the call counts afresh and carries no fault over from the case
    // before.
    FaultyFileSystem faulty(files_);
    c.fault(faulty);
    // CopyFile returns nothing and must not throw, so the absent destination is the caller's sign
    // of failure.
    EXPECT_NO_THROW(CopyFile(faulty, c.source, "trivia.q&a"));
    EXPECT_EQ(dir_.Names(), without_destination);
  }
}

}  // namespace
}  // namespace vellicor

// The command line's new file over the console's whole-file core: the calls it makes, in
// their order, and the replace rule that import's --force asks for.

#include "commands/new_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vellicor::testing

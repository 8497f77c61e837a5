// What runs killed in the middle of a write leave in the folder: the next run that takes the
// folder clears it, and only that.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/whole_file.h"
#include "testing/session.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {
namespace {

TEST(LeftoversTest, TheNextRunClearsDeadRunsTemporaryFilesAndNothingElse) {
  SessionOptions options;
  options.keys.Keys("{Esc}y");
  options.files = {
      {"QUIZ.TTF", "t>q\r\nb>a\r\n"},
      {std::string(kTemporaryPrefix) + "4194000-3" + std::string(kTemporarySuffix), "killed"},
      {".copy-4194000-0.tmp", "an older run's copy"},
      {".trvA1b2C3", "an archiver's"},
      {".profile", "someone's own"},
      {".QUIZ.TTF.new", "not this program's now"},
  };
  // A file that a live run holds, as an import in another process would: it stays.
  std::string held_name;
  std::unique_ptr<DirectoryFileSystem> other_run;
  std::unique_ptr<WholeFile> held;
  options.prepare = [&](TempDir& dir) {
    other_run = std::make_unique<DirectoryFileSystem>(dir.path());
    held = std::make_unique<WholeFile>(*other_run);
    ASSERT_EQ(held->Create(), std::nullopt);
    held_name = held->temporary_name();
  };
  const SessionResult result = RunSession(std::move(options));
  EXPECT_EQ(result.status, 0) << result.Dump();
  std::vector<std::string> expected = {held_name, ".QUIZ.TTF.new", ".profile", "QUIZ.TTF",
                                       "quorbelt.dat"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(result.dir->Names(), expected);
  held->Discard();
}

}  // namespace
}  // namespace vellicor::testing

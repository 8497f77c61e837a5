// What runs killed in the middle of a write leave in the folder: the next run that takes the
// folder clears it, and only that.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "console/whole_file.h"
#include "testing/fake_terminal.h"
#include "testing/file_system_wrapper.h"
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
  // The scan for saved files clears as it goes.
  class CountedListings : public FileSystemWrapper {
   public:
    CountedListings(FileSystem& real, std::vector<std::string>& log)
        : FileSystemWrapper(real), log_(log) {}
    int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override {
      log_.emplace_back("ordinary");
      return FileSystemWrapper::ListRegularFiles(listing);
    }
    int ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) override {
      log_.emplace_back("hidden");
      return FileSystemWrapper::ListHiddenFiles(listing);
    }
    int ListAllFiles(std::unique_ptr<DirectoryListing>& listing) override {
      log_.emplace_back("all");
      return FileSystemWrapper::ListAllFiles(listing);
    }
    int LockFolder(bool wait) override {
      log_.emplace_back("lock");
      return FileSystemWrapper::LockFolder(wait);
    }

   private:
    std::vector<std::string>& log_;
  };
  std::vector<std::string> listings;
  options.wrap_files = [&](FileSystem& real) {
    return std::unique_ptr<FileSystem>(std::make_unique<CountedListings>(real, listings));
  };
  const SessionResult result = RunSession(std::move(options));
  EXPECT_EQ(result.status, 0) << result.Dump();
  // The start-up takes the folder and reads it once; the end takes it again and, with no
  // search to serve, reads the hidden files alone.
  EXPECT_EQ(listings, (std::vector<std::string>{"lock", "all", "lock", "hidden"}));
  std::vector<std::string> expected = {held_name, ".QUIZ.TTF.new", ".profile", "QUIZ.TTF",
                                       "quorbelt.dat"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(result.dir->Names(), expected);
  held->Discard();
}

#ifndef _WIN32
// Killed after the new header is written and before it takes the name, as a power cut or a
// kill -9 would end it: the file that the answer y was to replace is still whole, and the next
// run clears the header's temporary file.
TEST(LeftoversTest, AKillBeforeTheNewHeaderTakesTheNameLeavesTheOldFileWhole) {
  class KilledAtTheRename : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override {
      if (to == "QUIZ.TTF") kill(getpid(), SIGKILL);
      return FileSystemWrapper::RenameHeld(fd, from, to, replace);
    }
  };
  const std::string kOld = "t>Old\r\nb>Me\r\nq>kept\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n";
  TempDir report;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SessionOptions options;
    options.keys.Keys("1").Line("quiz").Keys("y").Line("New").Line("Me");
    options.files = {{"QUIZ.TTF", kOld}};
    options.prepare = [&](TempDir& dir) { report.Write("dir", dir.path()); };
    options.wrap_files = [](FileSystem& real) {
      return std::unique_ptr<FileSystem>(std::make_unique<KilledAtTheRename>(real));
    };
    RunSession(std::move(options));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::string dir = ReadAll(report.PathOf("dir"));
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(ReadAll(dir + "/QUIZ.TTF"), kOld);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) left.push_back(name);
  }
  ASSERT_EQ(left.size(), 1u) << "the kill leaves the header's temporary file";
  EXPECT_EQ(ReadAll(dir + "/" + left.front()), "t>New\r\nb>Me\r\n");

  // The next run in the folder, whatever it does, clears it.
  DirectoryFileSystem files(dir);
  testing::FakeTerminal terminal;
  Console console(terminal, files);
  { FolderLock lock = console.LockFolder(); }
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + left.front()));
  EXPECT_EQ(ReadAll(dir + "/QUIZ.TTF"), kOld);
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace vellicor::testing

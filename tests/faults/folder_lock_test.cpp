// Whole runs that watch the folder lock: every use of the folder's fixed names happens while
// the run holds the folder, and a folder that cannot be locked is worked in all the same.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/faulty_files.h"
#include "testing/session.h"

namespace vellicor::testing {
namespace {

// The names that every run in the folder shares.
const std::set<std::string> kFixedNames = {"quorbelt.dat", "zip.exe", "trivia.q&a", "trivia.tmp"};

// Notes every use of a fixed name made while the folder was not held.
class LockWatch : public FaultyFileSystem {
 public:
  LockWatch(FileSystem& real, int lock_error, std::vector<std::string>& unheld, int& locks)
      : FaultyFileSystem(real), lock_error_(lock_error), unheld_(unheld), locks_(locks) {}

  int LockFolder(bool wait) override {
    ++locks_;
    if (lock_error_ != 0) return -lock_error_;
    const int result = FaultyFileSystem::LockFolder(wait);
    held_ = result == 0;
    return result;
  }
  void UnlockFolder() override {
    held_ = false;
    FaultyFileSystem::UnlockFolder();
  }
  int StatRegular(const std::string& name) override {
    Use(name);
    return FaultyFileSystem::StatRegular(name);
  }
  int StatRegularThroughLink(const std::string& name) override {
    Use(name);
    return FaultyFileSystem::StatRegularThroughLink(name);
  }
  int Open(const std::string& name, int flags, mode_t mode) override {
    Use(name);
    return FaultyFileSystem::Open(name, flags, mode);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Use(from);
    Use(to);
    return FaultyFileSystem::RenameNoReplace(from, to);
  }
  int RenameReplace(const std::string& from, const std::string& to) override {
    Use(from);
    Use(to);
    return FaultyFileSystem::RenameReplace(from, to);
  }
  int Unlink(const std::string& name) override {
    Use(name);
    return FaultyFileSystem::Unlink(name);
  }

 private:
  void Use(const std::string& name) {
    if (kFixedNames.contains(name) && !held_ && lock_error_ == 0) unheld_.push_back(name);
  }

  int lock_error_;
  bool held_ = false;
  std::vector<std::string>& unheld_;
  int& locks_;
};

TEST(FolderLockTest, TheFixedNamesAreUsedOnlyWhileTheFolderIsHeld) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    bool archiver;
    const char* keys;
    std::vector<std::string> names_after;
  };
  const Case kCases[] = {
      {"conversion, then the exit",
       {{"QUIZ.TTF", "t>T\r\nb>A\r\n"}, {"trivia.tmp", "left"}},
       true,
       "211{Enter}ne",
       {"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}},
      {"archiver missing, its working name left",
       {{"zip.exe", "archiver"}},
       false,
       "",
       {"quorbelt.dat"}},
      {"the exit question",
       {{"QUIZ.TTF", "t>T\r\nb>A\r\n"}},
       true,
       "{Esc}y",
       {"QUIZ.TTF", "quorbelt.dat"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> unheld;
    int locks = 0;
    SessionOptions options;
    options.files = c.files;
    options.archiver = c.archiver;
    options.keys.Keys(c.keys);
    options.wrap_files = [&](FileSystem& real) -> std::unique_ptr<FileSystem> {
      return std::make_unique<LockWatch>(real, 0, unheld, locks);
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_GT(locks, 0);
    EXPECT_EQ(unheld, std::vector<std::string>{});
    EXPECT_EQ(result.dir->Names(), c.names_after);
  }
}

// A file system that cannot lock a folder (an old network file system) converts as ever.
TEST(FolderLockTest, AFolderThatCannotBeLockedIsWorkedInAllTheSame) {
  for (int error_number : {ENOLCK, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(error_number);
    std::vector<std::string> unheld;
    int locks = 0;
    SessionOptions options;
    options.files = {{"QUIZ.TTF", "t>T\r\nb>A\r\n"}};
    options.keys.Keys("211{Enter}ne");
    options.wrap_files = [&](FileSystem& real) -> std::unique_ptr<FileSystem> {
      return std::make_unique<LockWatch>(real, error_number, unheld, locks);
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_GE(locks, 3) << "start-up, conversion and exit each ask";
    EXPECT_EQ(result.dir->Names(),
              (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  }
}

}  // namespace
}  // namespace vellicor::testing

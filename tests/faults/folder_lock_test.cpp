// Whole runs that watch the folder lock: every use of the folder's fixed names happens while
// the run holds the folder, a folder that cannot be locked is worked in all the same, and a
// run that waits for another run's turn says so, can be left, and finds the folder as the
// other run left it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/files.h"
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

const std::string kWaitingLine = " waiting for another run in this folder to finish converting";
const std::string kExitQuestion = " do you realy want to exit the program Y or N";
const std::string kQuiz = "t>T\r\nb>A\r\n";
const std::string kOthersQuestions = "t>Other\r\nb>B\r\n";

// Another run in the same folder, converting: it takes the folder, puts the archiver under
// its working name and its questions into the transfer file, and once the run has begun to
// wait for it `waits` times (with none, once the run is over) does `finish` and gives the
// folder back.
class OtherRun {
 public:
  OtherRun(int waits, std::function<void(TempDir&)> finish)
      : waits_(waits), finish_(std::move(finish)) {}
  ~OtherRun() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  // The run begins a wait for the folder.
  void Waited() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ++waited_;
    }
    ended_changed_.notify_all();
  }

  // Returns once the other run holds the folder. It works from a thread of its own, as the
  // lock on Windows belongs to the thread that took it.
  void Begin(TempDir& dir) {
    std::promise<void> begun;
    std::future<void> holding = begun.get_future();
    thread_ = std::thread([this, &dir, begun = std::move(begun)]() mutable {
      files_ = std::make_unique<DirectoryFileSystem>(dir.path());
      EXPECT_EQ(files_->LockFolder(false), 0);
      EXPECT_EQ(files_->RenameNoReplace("quorbelt.dat", "zip.exe"), 0);
      dir.Write("trivia.q&a", kOthersQuestions);
      begun.set_value();
      std::unique_lock<std::mutex> lock(mutex_);
      ended_changed_.wait(lock, [this] { return ended_ || (waits_ > 0 && waited_ >= waits_); });
      finish_(dir);
      files_->UnlockFolder();
    });
    holding.wait();
  }

 private:
  int waits_;
  int waited_ = 0;
  std::function<void(TempDir&)> finish_;
  std::unique_ptr<DirectoryFileSystem> files_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
};

// The other run begins just before the run asks for the folder for the `nth` time.
class BeginsOtherRun : public FileSystemWrapper {
 public:
  BeginsOtherRun(FileSystem& real, TempDir& dir, OtherRun& other, int nth)
      : FileSystemWrapper(real), dir_(dir), other_(other), nth_(nth) {}
  int LockFolder(bool wait) override {
    if (++calls_ == nth_) other_.Begin(dir_);
    // Where the wait cannot be watched (Windows) the run waits in this call.
    if (wait) other_.Waited();
    return FileSystemWrapper::LockFolder(wait);
  }
  int BeginFolderWait() override {
    const int ready = FileSystemWrapper::BeginFolderWait();
    if (ready >= 0) other_.Waited();
    return ready;
  }

 private:
  TempDir& dir_;
  OtherRun& other_;
  int nth_;
  int calls_ = 0;
};

// Wraps the session's file system so that `other` begins at the run's `nth` folder lock.
void BeginOtherRunAt(SessionOptions& options, OtherRun& other, int nth) {
  auto dir = std::make_shared<TempDir*>(nullptr);
  options.prepare = [dir](TempDir& folder) { *dir = &folder; };
  options.wrap_files = [dir, &other, nth](FileSystem& real) -> std::unique_ptr<FileSystem> {
    return std::make_unique<BeginsOtherRun>(real, **dir, other, nth);
  };
}

void EndsInOrder(TempDir& dir) {
  ASSERT_EQ(std::rename(dir.PathOf("zip.exe").c_str(), dir.PathOf("quorbelt.dat").c_str()), 0);
  ASSERT_EQ(std::remove(dir.PathOf("trivia.q&a").c_str()), 0);
}

#ifndef _WIN32
// Keys are read during the wait only where it is watched through a descriptor (Unix); on
// Windows the run waits in LockFolder(true), and these two cases are Unix's.

// At each of the three waits for the folder: one line says why the run waits, and Esc then
// y ends the run at once, leaving the names that the other run uses as they are.
TEST(FolderLockTest, AWaitingRunSaysSoAndEscThenYEndsItLeavingTheOtherRunsNames) {
  struct Case {
    const char* name;
    int nth_lock;
    const char* keys_before;
    int row;  // a row that shows where the run waits
    std::string row_text;
  };
  const Case kCases[] = {
      {"start-up", 1, "", 1, "                    Vellicor     By Ardenvale"},
      {"conversion", 2, "211{Enter}", 3, " the QUIZ.TTF file is being converted"},
      {"the exit's clean-up", 2, "{Esc}y", 1, "                    Vellicor     By Ardenvale"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OtherRun other(0, [](TempDir&) {});
    SessionOptions options;
    options.files = {{"QUIZ.TTF", kQuiz}};
    options.keys.Keys(c.keys_before).WhileFolderWaits("{Esc}").Keys("y");
    BeginOtherRunAt(options, other, c.nth_lock);
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    const auto waiting = std::find_if(result.wait_screens.begin(), result.wait_screens.end(),
                                      [](const Screen& s) { return RowOf(s, 25) == kWaitingLine; });
    ASSERT_NE(waiting, result.wait_screens.end()) << result.Dump();
    EXPECT_EQ(RowOf(*waiting, c.row), c.row_text) << waiting->Dump();
    ASSERT_NE(waiting + 1, result.wait_screens.end());
    EXPECT_EQ(RowOf(*(waiting + 1), 25), kExitQuestion) << (waiting + 1)->Dump();
    EXPECT_EQ(result.wait_screens.end() - waiting, 2) << "the run ends at the y";
    EXPECT_EQ(result.Row(1), "") << "the screen is cleared as at every exit";
    EXPECT_EQ(result.dir->Names(), (std::vector<std::string>{"QUIZ.TTF", "trivia.q&a", "zip.exe"}));
    EXPECT_EQ(result.dir->Read("trivia.q&a"), kOthersQuestions);
    EXPECT_EQ(result.dir->Read("zip.exe"), ReadAll(ArchiverPath()));
  }
}

// Esc, then n: the run waits on, and converts its own file once the other run's turn is over,
// also when that run died with its archiver's names left behind.
TEST(FolderLockTest, AfterTheOtherRunsTurnTheWaitingRunConvertsItsOwnFile) {
  struct Case {
    const char* name;
    std::function<void(TempDir&)> finish;
  };
  const Case kCases[] = {
      {"the other run ends in order", EndsInOrder},
      {"the other run died: its names are left", [](TempDir&) {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The second wait: the one after n.
    OtherRun other(2, c.finish);
    SessionOptions options;
    options.files = {{"QUIZ.TTF", kQuiz}};
    options.keys.Keys("211{Enter}").WhileFolderWaits("{Esc}").Keys("nne");
    BeginOtherRunAt(options, other, 2);
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    const auto waiting = std::find_if(result.wait_screens.begin(), result.wait_screens.end(),
                                      [](const Screen& s) { return RowOf(s, 25) == kWaitingLine; });
    ASSERT_GE(result.wait_screens.end() - waiting, 4) << result.Dump();
    EXPECT_EQ(RowOf(waiting[1], 25), kExitQuestion);
    EXPECT_EQ(RowOf(waiting[2], 25), kWaitingLine) << "the wait goes on after n";
    EXPECT_EQ(RowOf(waiting[3], 11), " would you like to delete it now Y or N")
        << waiting[3].Dump();
    EXPECT_EQ(result.dir->Names(),
              (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
    EXPECT_EQ(result.dir->Read("quorbelt.dat"), ReadAll(ArchiverPath()));
  }
}

#endif

// Two runs convert the same file: the game file that the other run made while this one waited
// is asked about, and kept on n.
TEST(FolderLockTest, AGameFileMadeWhileTheRunWaitedIsAskedAbout) {
  OtherRun other(1, [](TempDir& dir) {
    EndsInOrder(dir);
    dir.Write("QUIZ.TRV", "the other run's game file");
  });
  SessionOptions options;
  options.files = {{"QUIZ.TTF", kQuiz}};
  options.keys.Keys("211{Enter}n");
  BeginOtherRunAt(options, other, 2);
  const SessionResult result = RunSession(std::move(options));
  EXPECT_EQ(result.status, 0) << result.Dump();
  ASSERT_FALSE(result.wait_screens.empty());
  EXPECT_EQ(RowOf(result.wait_screens.back(), 3), " a QUIZ.TRV file already exists")
      << result.wait_screens.back().Dump();
  EXPECT_EQ(result.Row(5), " please rename or delete the QUIZ.TRV file") << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TRV"), "the other run's game file");
  EXPECT_EQ(result.dir->Names(),
            (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

}  // namespace
}  // namespace vellicor::testing

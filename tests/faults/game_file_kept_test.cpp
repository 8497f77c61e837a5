// Whole runs that replace a game file, delete the question file after a conversion, or start
// after a run that died while it replaced a game file: an old game file stays until a whole
// new one takes its place, a deletion is on the disk before it is told, and a dead run's new
// game file is cleared, nothing else.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/faulty_files.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"

namespace vellicor::testing {
namespace {

const std::string kQuiz = "t>T\r\nb>A\r\nq>Q\r\n1>x\r\n2>y\r\na>1\r\nc>\r\n";
const std::string kOld = "the older game file";
const std::string kFailureLine = " for some reason the QUIZ.TRV file did not get converted";

// Main menu key 2, then 1 (convert), then the only saved file.
KeyScript ConvertTheSavedFile() {
  KeyScript keys;
  keys.Keys("21").Line("1");
  return keys;
}

// An archiver that packs nothing: the test program that takes a file away, given a name
// that the folder does not hold.
void LayFailingArchiver(TempDir& dir) {
  std::filesystem::copy_file(VELLICOR_FILE_TAKER_PATH, dir.PathOf("quorbelt.dat"),
                             std::filesystem::copy_options::overwrite_existing);
  dir.Write("take-away.txt", "nothing-of-that-name\n");
}

std::function<std::unique_ptr<FileSystem>(FileSystem&)> Faulty(
    const std::function<void(FaultyFileSystem&)>& fault) {
  return [fault](FileSystem& real) -> std::unique_ptr<FileSystem> {
    auto faulty = std::make_unique<FaultyFileSystem>(real);
    fault(*faulty);
    return faulty;
  };
}

// The real file system, except that a rename to `to` fails.
class RenameFailingTo : public FileSystemWrapper {
 public:
  RenameFailingTo(FileSystem& real, std::string to, int error_number)
      : FileSystemWrapper(real), to_(std::move(to)), error_number_(error_number) {}
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return to == to_ ? -error_number_ : FileSystemWrapper::RenameNoReplace(from, to);
  }
  int RenameReplace(const std::string& from, const std::string& to) override {
    return to == to_ ? -error_number_ : FileSystemWrapper::RenameReplace(from, to);
  }

 private:
  std::string to_;
  int error_number_;
};

bool ShowsRow(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (RowOf(screen, row) == text) return true;
  }
  return false;
}

// The answer y to an existing game file: whatever stops the conversion, the old game file is
// still there, and nothing of the conversion is left beside it.
TEST(GameFileKeptTest, AConversionThatFailsLeavesTheOldGameFile) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> prepare;
    std::function<std::unique_ptr<FileSystem>(FileSystem&)> wrap_files;
    int status;
    std::string shown;  // the failure screen's first line, or the error report's text
    std::set<std::string> others;
  };
  const Case kCases[] = {
      {"an archiver that packs nothing",
       LayFailingArchiver,
       nullptr,
       0,
       kFailureLine,
       {"take-away.txt"}},
      // The copy's outcome is not read: the transfer file is missing when it is to go.
      {"a disk full at the copy",
       nullptr,
       Faulty([](FaultyFileSystem& files) { files.FailWritesAfter(0); }),
       255,
       "File not found",
       {}},
      {"a disk full halfway through the copy",
       nullptr,
       Faulty([](FaultyFileSystem& files) { files.FailWritesAfter(kQuiz.size() / 2); }),
       255,
       "File not found",
       {}},
      {"the new game file cannot take the old one's place",
       nullptr,
       [](FileSystem& real) -> std::unique_ptr<FileSystem> {
         return std::make_unique<RenameFailingTo>(real, "QUIZ.TRV", ENOSPC);
       },
       255,
       "Disk full",
       {}},
      {"a write-protected old game file",
       [](TempDir& dir) { dir.MakeReadOnly("QUIZ.TRV"); },
       nullptr,
       255,
       "Path/File access error",
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.interactive = false;
    options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", kOld}};
    options.prepare = c.prepare;
    options.wrap_files = c.wrap_files;
    options.keys = ConvertTheSavedFile();
    options.keys.Keys("y");
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, c.status) << result.Dump();
    if (c.status == 255) {
      EXPECT_EQ(ErrorReportOn(result.screen).text, c.shown) << result.Dump();
    } else {
      EXPECT_TRUE(ShowsRow(result.screen, c.shown)) << result.Dump();
    }
    const TempDir& dir = *result.dir;
    EXPECT_EQ(dir.Read("QUIZ.TRV"), kOld);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kQuiz);
    EXPECT_FALSE(dir.Exists("QUIZ.TRV.new"));
    std::set<std::string> names = c.others;
    names.insert({"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"});
    // An error report puts nothing back: the transfer file a failed copy made no whole.
    if (dir.Exists("trivia.q&a")) names.insert("trivia.q&a");
    EXPECT_EQ(dir.Names(), std::vector<std::string>(names.begin(), names.end()));
  }
}

// Counts the calls of each operation, into a table that outlives the session's file system.
class CountingFileSystem : public FaultyFileSystem {
 public:
  CountingFileSystem(FileSystem& real, std::map<FileOp, int>& calls)
      : FaultyFileSystem(real), calls_(calls) {}
  ~CountingFileSystem() override {
    for (std::size_t op = 0; op < kFileOpCount; ++op)
      calls_[static_cast<FileOp>(op)] = Calls(static_cast<FileOp>(op));
  }

 private:
  std::map<FileOp, int>& calls_;
};

// Every call of the file layer on the road through the answer y, failed in turn: whatever
// the run then does, the game file is the old one or the whole new one, never gone.
TEST(GameFileKeptTest, NoFailingCallOfTheReplacingLosesTheGameFile) {
  const auto run = [](const std::function<std::unique_ptr<FileSystem>(FileSystem&)>& wrap) {
    SessionOptions options;
    options.interactive = false;
    options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", kOld}};
    options.keys = ConvertTheSavedFile();
    options.keys.Keys("y").Keys("n").Keys("e");
    options.wrap_files = wrap;
    return RunSession(std::move(options));
  };
  std::map<FileOp, int> calls;
  const SessionResult clean = run([&](FileSystem& real) -> std::unique_ptr<FileSystem> {
    return std::make_unique<CountingFileSystem>(real, calls);
  });
  ASSERT_EQ(clean.status, 0) << clean.Dump();
  ASSERT_GT(calls[FileOp::kRename], 0);
  for (const auto& [each_op, count] : calls) {
    // A copy the lambda below can take: clang 14 takes no structured binding into one.
    const FileOp op = each_op;
    for (int nth = 1; nth <= count; ++nth) {
      SCOPED_TRACE(::testing::Message()
                   << "call " << nth << " of operation " << static_cast<int>(op) << " fails");
      const SessionResult result =
          run(Faulty([&](FaultyFileSystem& files) { files.FailCall(op, nth, EIO); }));
      EXPECT_TRUE(result.status == 0 || result.status == 255) << result.Dump();
      const TempDir& dir = *result.dir;
      ASSERT_TRUE(dir.Exists("QUIZ.TRV")) << result.Dump();
      const std::string game = dir.Read("QUIZ.TRV");
      EXPECT_TRUE(game == kOld || game.substr(0, 2) == "PK") << result.Dump();
      EXPECT_EQ(dir.Read("QUIZ.TTF"), kQuiz);
    }
  }
}

// The screens before and after the answer y are those of the plain conversion: the question,
// the whole screen cleared, the conversion's line, the success screen; the new game file in
// the old one's place.
TEST(GameFileKeptTest, TheReplacedGameFileIsTheNewOne) {
  SessionOptions options;
  options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", kOld}};
  options.keys = ConvertTheSavedFile();
  options.keys.Keys("y").Keys("n").Keys("e");
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0) << result.Dump();
  ASSERT_FALSE(result.wait_screens.empty());
  bool asked = false;
  bool converted = false;
  for (const Screen& screen : result.wait_screens) {
    if (RowOf(screen, 3) == " a QUIZ.TRV file already exists") asked = true;
    if (RowOf(screen, 5) == " the QUIZ.TTF file has been converted") {
      converted = true;
      EXPECT_EQ(RowOf(screen, 1), "");
      EXPECT_EQ(RowOf(screen, 3), " the QUIZ.TTF file is being converted");
    }
  }
  EXPECT_TRUE(asked) << result.Dump();
  EXPECT_TRUE(converted) << result.Dump();
  const TempDir& dir = *result.dir;
  EXPECT_EQ(dir.Read("QUIZ.TRV").substr(0, 2), "PK");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

// The folder's names put on the disk fail right after the question file's deletion: the run
// ends with the report, and never said that the file was deleted.
class FolderSyncFailingAfterDeleting : public FileSystemWrapper {
 public:
  FolderSyncFailingAfterDeleting(FileSystem& real, std::string name)
      : FileSystemWrapper(real), name_(std::move(name)) {}
  int Unlink(const std::string& name) override {
    const int result = FileSystemWrapper::Unlink(name);
    if (name == name_ && result == 0) deleted_ = true;
    return result;
  }
  int SyncFolder() override { return deleted_ ? -EIO : FileSystemWrapper::SyncFolder(); }

 private:
  std::string name_;
  bool deleted_ = false;
};

TEST(GameFileKeptTest, TheQuestionFilesDeletionIsToldOnlyOnceItIsOnTheDisk) {
  SessionOptions options;
  options.interactive = false;
  options.files = {{"QUIZ.TTF", kQuiz}};
  options.wrap_files = [](FileSystem& real) -> std::unique_ptr<FileSystem> {
    return std::make_unique<FolderSyncFailingAfterDeleting>(real, "QUIZ.TTF");
  };
  options.keys = ConvertTheSavedFile();
  options.keys.Keys("y");
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 255) << result.Dump();
  EXPECT_EQ(ErrorReportOn(result.screen).text, "Device fault") << result.Dump();
  EXPECT_FALSE(ShowsRow(result.screen, " QUIZ.TTF file deleted")) << result.Dump();
  for (const Screen& screen : result.presented) {
    EXPECT_FALSE(ShowsRow(screen, " QUIZ.TTF file deleted")) << screen.Dump();
  }
}

// What a run left that died between its archiver and the replacing of a game file: the next
// start clears it, and nothing of a name near it.
TEST(GameFileKeptTest, TheNextStartClearsADeadRunsNewGameFileAndNothingElse) {
  const std::vector<std::string> left = {"QUIZ.TRV.new", "A B.TRV.new", "trivia.trv"};
  // Stems of their own, so that a folder that finds names in any case holds them all.
  const std::vector<std::string> near_misses = {
      "B.trv.new", "C.TRV.NEW", "D.TRV.new.txt",      "E.TRV.newer", "FTRV.new",      ".TRV.new",
      "G.TTF.new", "H.TRV.ne",  "trivia.trv.new.old", "notes.new",   "TRIVIA.TRV.bak"};
  struct Case {
    const char* what;
    bool lockable;
    bool cleared;
  };
  const Case kCases[] = {
      {"a folder the run has to itself", true, true},
      // Another run may be converting there: its new game file is not a dead run's.
      {"a folder that cannot be locked", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.keys.Keys("{Esc}y");
    options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", kOld}};
    for (const std::string& name : left) options.files[name] = "left by a dead run";
    for (const std::string& name : near_misses) options.files[name] = "someone's own";
    if (!c.lockable) {
      options.wrap_files = [](FileSystem& real) -> std::unique_ptr<FileSystem> {
        class Unlockable : public FileSystemWrapper {
         public:
          using FileSystemWrapper::FileSystemWrapper;
          int LockFolder(bool) override { return -ENOLCK; }
        };
        return std::make_unique<Unlockable>(real);
      };
    }
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, 0) << result.Dump();
    std::set<std::string> names = {"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"};
    names.insert(near_misses.begin(), near_misses.end());
    if (!c.cleared) names.insert(left.begin(), left.end());
    const TempDir& dir = *result.dir;
    EXPECT_EQ(dir.Names(), std::vector<std::string>(names.begin(), names.end()));
    for (const std::string& name : near_misses) EXPECT_EQ(dir.Read(name), "someone's own");
    EXPECT_EQ(dir.Read("QUIZ.TRV"), kOld);
  }
}

// One that cannot be deleted stays, and the start goes on to the menu and converts.
TEST(GameFileKeptTest, ANewGameFileThatCannotBeDeletedKeepsNeitherTheStartNorTheConversion) {
  SessionOptions options;
  options.files = {{"QUIZ.TTF", kQuiz}, {"OTHER.TRV.new", "left, write-protected"}};
  options.prepare = [](TempDir& dir) { dir.MakeReadOnly("OTHER.TRV.new"); };
  options.keys = ConvertTheSavedFile();
  options.keys.Keys("n").Keys("e");
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0) << result.Dump();
  const TempDir& dir = *result.dir;
  EXPECT_EQ(dir.Read("QUIZ.TRV").substr(0, 2), "PK");
  EXPECT_EQ(dir.Read("OTHER.TRV.new"), "left, write-protected");
}

}  // namespace
}  // namespace vellicor::testing

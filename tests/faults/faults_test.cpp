// Whole runs in which one file operation fails: every failure the file layer can meet on
// the road from a new file through two saved questions and a conversion to the exit.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/whole_file.h"
#include "testing/entry_keys.h"
#include "testing/faulty_files.h"
#include "testing/qa_file_check.h"
#include "testing/session.h"

namespace vellicor::testing {
namespace {

// A cut-back (truncate) comes only after a failed write, which the road without faults never
// has: channels_test.cpp fails it.
constexpr FileOp kOps[] = {FileOp::kOpen,   FileOp::kWrite, FileOp::kClose,     FileOp::kRename,
                           FileOp::kUnlink, FileOp::kList,  FileOp::kStat,      FileOp::kRead,
                           FileOp::kSize,   FileOp::kSync,  FileOp::kSyncFolder};

const char* OpName(FileOp op) {
  switch (op) {
    case FileOp::kOpen:
      return "open";
    case FileOp::kWrite:
      return "write";
    case FileOp::kClose:
      return "close";
    case FileOp::kTruncate:
      return "truncate";
    case FileOp::kRename:
      return "rename";
    case FileOp::kUnlink:
      return "unlink";
    case FileOp::kList:
      return "list";
    case FileOp::kStat:
      return "stat";
    case FileOp::kRead:
      return "read";
    case FileOp::kSize:
      return "size";
    case FileOp::kSync:
      return "sync";
    case FileOp::kSyncFolder:
      return "folder sync";
    case FileOp::kListHidden:
      return "list hidden";
    case FileOp::kHold:
      return "hold";
    case FileOp::kRemoveUnheld:
      return "remove unheld";
    case FileOp::kMayWrite:
      return "may write";
    case FileOp::kKeepOwner:
      return "keep owner";
  }
  return "?";
}

// What the run did with the file layer: per operation, whether each call belonged to the
// built-in copy (whose outcome the conversion does not read), and how many calls there were.
struct CallLog {
  std::map<FileOp, std::vector<bool>> copy_calls;
  std::size_t bytes_written = 0;
  int Count(FileOp op) const {
    auto it = copy_calls.find(op);
    return it == copy_calls.end() ? 0 : static_cast<int>(it->second.size());
  }
};

// The fault-injecting file system, with a log of the calls that reach it: it logs every call
// that a fault can be put on, so it overrides them all.
class LoggedFaults : public FaultyFileSystem {
 public:
  LoggedFaults(FileSystem& real, std::shared_ptr<CallLog> log)
      : FaultyFileSystem(real), log_(std::move(log)) {}
  FaultyFileSystem& faulty() { return *this; }

  int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override {
    Note(FileOp::kList, false);
    return FaultyFileSystem::ListRegularFiles(listing);
  }
  int StatRegular(const std::string& name) override {
    Note(FileOp::kStat, false);
    return FaultyFileSystem::StatRegular(name);
  }
  int StatRegularThroughLink(const std::string& name) override {
    Note(FileOp::kStat, false);
    return FaultyFileSystem::StatRegularThroughLink(name);
  }
  int HasEntry(const std::string& name) override {
    Note(FileOp::kStat, false);
    return FaultyFileSystem::HasEntry(name);
  }
  int Open(const std::string& name, int flags, mode_t mode) override {
    // The copy alone reads a file, and its temporary file is made while it reads; the
    // header's temporary file is made with nothing open.
    const bool reads = (flags & O_ACCMODE) == O_RDONLY;
    const bool copy = reads || (name.starts_with(kTemporaryPrefix) && readers_ > 0);
    Note(FileOp::kOpen, copy);
    const int fd = FaultyFileSystem::Open(name, flags, mode);
    if (fd >= 0) {
      copy_fds_[fd] = copy;
      if (reads) ++readers_, reading_fds_.insert(fd);
      if (copy && !reads) copy_names_.insert(name);
    }
    return fd;
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    Note(FileOp::kWrite, copy_fds_[fd]);
    const ssize_t written = FaultyFileSystem::Write(fd, data, size);
    if (written > 0) log_->bytes_written += static_cast<std::size_t>(written);
    return written;
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    Note(FileOp::kRead, copy_fds_[fd]);
    return FaultyFileSystem::ReadAt(fd, data, size, offset);
  }
  off_t Size(int fd) override {
    Note(FileOp::kSize, copy_fds_[fd]);
    return FaultyFileSystem::Size(fd);
  }
  int Truncate(int fd, off_t length) override {
    Note(FileOp::kTruncate, copy_fds_[fd]);
    return FaultyFileSystem::Truncate(fd, length);
  }
  int Sync(int fd) override {
    Note(FileOp::kSync, copy_fds_[fd]);
    return FaultyFileSystem::Sync(fd);
  }
  int Close(int fd) override {
    Note(FileOp::kClose, copy_fds_[fd]);
    copy_fds_.erase(fd);
    if (reading_fds_.erase(fd) != 0) --readers_;
    return FaultyFileSystem::Close(fd);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Note(FileOp::kRename, false);
    return FaultyFileSystem::RenameNoReplace(from, to);
  }
  int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override {
    last_rename_in_copy_ = copy_names_.count(from) != 0;
    Note(FileOp::kRename, last_rename_in_copy_);
    return FaultyFileSystem::RenameHeld(fd, from, to, replace);
  }
  int MayWrite(const std::string& name) override {
    Note(FileOp::kMayWrite, false);
    return FaultyFileSystem::MayWrite(name);
  }
  int KeepOwnerAndMode(int fd, const std::string& name) override {
    Note(FileOp::kKeepOwner, copy_fds_[fd]);
    return FaultyFileSystem::KeepOwnerAndMode(fd, name);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    Note(FileOp::kWrite, copy_fds_[fd]);
    const ssize_t written = FaultyFileSystem::WriteAt(fd, data, size, offset);
    if (written > 0) log_->bytes_written += static_cast<std::size_t>(written);
    return written;
  }
  int RenameReplace(const std::string& from, const std::string& to) override {
    last_rename_in_copy_ = copy_names_.count(from) != 0;
    Note(FileOp::kRename, last_rename_in_copy_);
    return FaultyFileSystem::RenameReplace(from, to);
  }
  int Unlink(const std::string& name) override {
    Note(FileOp::kUnlink, copy_names_.count(name) != 0);
    return FaultyFileSystem::Unlink(name);
  }
  int SyncFolder() override {
    // The copy's sync follows its rename into place; the conversion's its names put back.
    Note(FileOp::kSyncFolder, std::exchange(last_rename_in_copy_, false));
    return FaultyFileSystem::SyncFolder();
  }

 private:
  void Note(FileOp op, bool copy) { log_->copy_calls[op].push_back(copy); }

  std::shared_ptr<CallLog> log_;
  std::map<int, bool> copy_fds_;
  std::set<int> reading_fds_;
  int readers_ = 0;
  std::set<std::string> copy_names_;
  bool last_rename_in_copy_ = false;
};

const TypedQuestion kFirst = {{"Which river is longest?"}, {"Nile", "Rhine"}, "1", {"By far."}};
const TypedQuestion kSecond = {{"How many legs", "has a spider?"}, {"six", "eight"}, "2", {}};
const std::string kHeader = "t>T\r\nb>A\r\n";
const std::string kFirstRecord =
    "q>Which river is longest?\r\n1>Nile\r\n2>Rhine\r\na>1\r\nc>By far.\r\n";
const std::string kSecondRecord =
    "q>How many legs\r\nhas a spider?\r\n1>six\r\n2>eight\r\na>2\r\nc>\r\n";

// New file, two questions saved, conversion, the source kept, exit.
KeyScript WholeRoad() {
  KeyScript keys;
  NewFile(keys);
  Enter(keys, kFirst);
  Review(keys, "y").Keys("a");
  Enter(keys, kSecond);
  Review(keys, "y").Keys("c");
  keys.Keys("n").Keys("e");
  return keys;
}

struct Outcome {
  SessionResult result;
  int faulted_op_calls = 0;  // calls of the faulted operation that the run made
};

// The road with one fault put on the file layer by `fault`.
Outcome RunRoad(const std::shared_ptr<CallLog>& log,
                const std::function<void(FaultyFileSystem&)>& fault = nullptr,
                FileOp op = FileOp::kOpen) {
  SessionOptions options;
  options.keys = WholeRoad();
  options.wrap_files = [&](FileSystem& real) -> std::unique_ptr<FileSystem> {
    auto files = std::make_unique<LoggedFaults>(real, log);
    if (fault) fault(files->faulty());
    return files;
  };
  Outcome outcome{RunSession(std::move(options))};
  outcome.faulted_op_calls = log->Count(op);
  return outcome;
}

std::string ReportedText(const Screen& screen) { return ErrorReportOn(screen).text; }

std::string ExpectedText(FileOp op, int error_number) {
  switch (error_number) {
    case ENOSPC:
      return "Disk full";
    case EACCES:
      return "Path/File access error";
    case EROFS:
      return "Permission denied";
    case EMFILE:
      return "Too many files";
    case ENOENT:
      // Reading the end of a file and taking its size are part of opening it to append.
      return op == FileOp::kOpen || op == FileOp::kRead || op == FileOp::kSize ? "Path not found"
                                                                               : "File not found";
  }
  return "?";
}

std::string ArchiverBytes() { return ReadAll(ArchiverPath()); }

// What holds after any run of the road, whatever failed.
void ExpectNothingLostOrBroken(const SessionResult& result, const std::string& archiver) {
  EXPECT_TRUE(result.status == 0 || result.status == 255) << result.status;
  const TempDir& dir = *result.dir;
  const std::set<std::string> known = {"QUIZ.TTF", "QUIZ.TRV", "quorbelt.dat", "zip.exe",
                                       "trivia.q&a"};
  for (const std::string& name : dir.Names()) EXPECT_TRUE(known.count(name)) << name;
  if (dir.Exists("QUIZ.TTF")) {
    const std::string text = dir.Read("QUIZ.TTF");
    EXPECT_EQ(QaFileProblem(text), "");
    const std::set<std::string> whole = {kHeader, kHeader + kFirstRecord,
                                         kHeader + kFirstRecord + kSecondRecord};
    EXPECT_TRUE(whole.count(text)) << text;
  }
  const bool stored = dir.Exists("quorbelt.dat");
  const bool working = dir.Exists("zip.exe");
  EXPECT_NE(stored, working) << "the archiver data file is under exactly one of its names";
  if (stored) {
    EXPECT_EQ(dir.Read("quorbelt.dat"), archiver);
  }
  if (working) {
    EXPECT_EQ(dir.Read("zip.exe"), archiver);
  }
}

TEST(FaultsTest, TheRoadWithoutFaultsSavesBothQuestionsAndConverts) {
  auto log = std::make_shared<CallLog>();
  const Outcome clean = RunRoad(log);
  ASSERT_EQ(clean.result.status, 0) << clean.result.Dump();
  EXPECT_EQ(clean.result.dir->Read("QUIZ.TTF"), kHeader + kFirstRecord + kSecondRecord);
  EXPECT_TRUE(clean.result.dir->Exists("QUIZ.TRV"));
  EXPECT_EQ(clean.result.strokes_left, 0u);
  ExpectNothingLostOrBroken(clean.result, ArchiverBytes());
  for (FileOp op : kOps) EXPECT_GT(log->Count(op), 0) << OpName(op) << " never called";
}

TEST(FaultsTest, EveryFailingCallEndsWithItsReportAndLosesNothing) {
  auto clean_log = std::make_shared<CallLog>();
  ASSERT_EQ(RunRoad(clean_log).result.status, 0);
  const std::string archiver = ArchiverBytes();
  ASSERT_FALSE(archiver.empty());

  for (FileOp op : kOps) {
    for (int nth = 1; nth <= clean_log->Count(op); ++nth) {
      const bool in_copy = clean_log->copy_calls[op][static_cast<std::size_t>(nth - 1)];
      for (int error_number : {ENOSPC, EACCES, EROFS, ENOENT, EMFILE}) {
        SCOPED_TRACE(::testing::Message()
                     << OpName(op) << " call " << nth << " fails with "
                     << std::strerror(error_number) << (in_copy ? " (in the copy)" : ""));
        auto log = std::make_shared<CallLog>();
        const Outcome outcome = RunRoad(
            log, [&](FaultyFileSystem& files) { files.FailCall(op, nth, error_number); }, op);
        const SessionResult& result = outcome.result;
        ASSERT_GE(outcome.faulted_op_calls, nth) << "the faulted call was never made";
        ExpectNothingLostOrBroken(result, archiver);
        const std::string reported = ReportedText(result.screen);
        if (in_copy) {
          // The copy's outcome is not read: either the copy was whole after all, or the
          // transfer file is missing when it is to be deleted.
          if (result.status == 255) {
            EXPECT_EQ(reported, "File not found") << result.Dump();
          } else {
            EXPECT_TRUE(result.dir->Exists("QUIZ.TRV")) << result.Dump();
          }
        } else if (op == FileOp::kStat && error_number == ENOENT) {
          // A lookup that finds nothing takes another road; only a rename or a delete of a
          // file that is not there is a failure.
          if (result.status == 255) {
            EXPECT_EQ(reported, "File not found") << result.Dump();
          }
        } else {
          EXPECT_EQ(result.status, 255) << result.Dump();
          EXPECT_EQ(reported, ExpectedText(op, error_number)) << result.Dump();
        }
      }
    }
  }
}

// A disk that fills up after any number of bytes: the write that crosses the limit is short,
// the next one fails.
TEST(FaultsTest, DiskFillingUpAtAnyByteLosesNothing) {
  auto clean_log = std::make_shared<CallLog>();
  ASSERT_EQ(RunRoad(clean_log).result.status, 0);
  const std::string archiver = ArchiverBytes();
  for (std::size_t budget = 0; budget < clean_log->bytes_written; ++budget) {
    SCOPED_TRACE(::testing::Message() << "the disk is full after " << budget << " bytes");
    auto log = std::make_shared<CallLog>();
    const SessionResult result =
        RunRoad(log, [&](FaultyFileSystem& files) { files.FailWritesAfter(budget); }).result;
    ExpectNothingLostOrBroken(result, archiver);
    EXPECT_EQ(result.status, 255) << result.Dump();
    // The question file's writes give the report; the copy's failure shows only as the
    // missing transfer file.
    const std::string reported = ReportedText(result.screen);
    EXPECT_TRUE(reported == "Disk full" || reported == "File not found") << result.Dump();
  }
}

// Ctrl+Z (code 26) types nothing: no line holds an end-of-file mark that would end the file
// for the game there, and the next record is appended behind the whole of this one.
TEST(FaultsTest, CtrlZLeavesNoEndOfFileMarkInTheFile) {
  const TypedQuestion marked = {{"Marked"}, {"x\x1a", "y"}, "1", {"mark \x1a here"}};
  KeyScript keys;
  NewFile(keys);
  Enter(keys, marked);
  Review(keys, "y").Keys("a");
  Enter(keys, kSecond);
  Review(keys, "y").Keys("e");
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"),
            kHeader + "q>Marked\r\n1>x\r\n2>y\r\na>1\r\nc>mark  here\r\n" + kSecondRecord);
}

}  // namespace
}  // namespace vellicor::testing

/*
 * Drives Channels against real files in temporary folders and compares the bytes left on disk. The
 * usual cycle is open for append, write lines, close, then read the file back through the folder
 * helper rather than through the channel. Tests of normal behaviour share a ready Channels, while
 * the failure tests stack a recording or failing layer over the real file system and build their
 * own Channels on top. Because a channel holds its text until it is closed, write, sync and close
 * errors are expected to come out of Close or CloseAll, with the file back at its earlier content
 * unless another run has appended meanwhile.
 */
#include "console/channels.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "testing/child_process.h"
#include "testing/error_code_of.h"
#include "testing/faulty_files.h"
#include "testing/file_system_wrapper.h"
#include "testing/recording_files.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::ErrorCodeOf;
using testing::FaultyFileSystem;
using testing::FileOp;
using testing::OpenDescriptors;
using testing::TempDir;

class ChannelsTest : public ::testing::Test {
 protected:
  // The order of these three members matters: files_ is built from the folder's path and channels_
  // keeps a reference to files_. Members are destroyed in reverse, so the channels go first and
  // the folder last.
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
  Channels channels_{files_};
};

// A record of 35 lines of 78 characters: about 2.8 KB.
std::vector<std::string> LongestRecord() {
  // WriteLine adds CR LF to each line, so this record takes 35 * (78 + 2) = 2800 bytes in the
  // file.
  return std::vector<std::string>(35, std::string(78, 'r'));
}

// Nothing reaches the file before the channel is closed; then all of it in one write, synced
// before the file is closed, so that a killed program leaves the lines whole or not at all.
TEST(ChannelWriteOutTest, TheLinesReachTheFileInOneWriteSyncedBeforeTheClose) {
  struct Case {
    const char* label;
    std::string before;  // the file before, if any
    std::vector<std::string> lines;
    std::string after;
    // The calls expected on the file, in order. "write 4 at 19" means 4 bytes at offset 19, the
    // form used when a mark is written over; a plain append has no offset.
    std::vector<std::string> calls;
  };
  // The expected bytes are put together here by hand, so the CR LF that WriteLine adds is checked
  // rather than assumed.
  std::string record;
  for (const std::string& line : LongestRecord()) record += line + "\r\n";
  const std::string header = "t>title\r\nb>author\r\n";
  // The header is 9 + 10 = 19 bytes, so a mark right behind it stands at offset 19 and "c>" with
  // its CR LF ends at 23. With one mark the old file is 20 bytes long and the record covers it, so
  // no truncate is expected. With eight marks it is 27 bytes long, and the 4 bytes from 23 on have
  // to be cut. That cut comes before the sync, so the sync covers it too.
  const Case kCases[] = {
      {"a new file's header", "", {"t>title", "b>author"}, header, {"write 19", "sync", "close"}},
      {"a record of 35 lines appended",
       header,
       LongestRecord(),
       header + record,
       {"write " + std::to_string(record.size()), "sync", "close"}},
      {"a record written over an end-of-file mark",
       header + "\x1a",
       {"c>"},
       header + "c>\r\n",
       {"write 4 at 19", "sync", "close"}},
      {"what stood behind the mark goes only once the record is there",
       header + "\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a",
       {"c>"},
       header + "c>\r\n",
       {"write 4 at 19", "truncate 23", "sync", "close"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // For the new file's case nothing is written beforehand, so OpenForAppend has to create the
    // file itself.
    if (!c.before.empty()) dir.Write("q.ttf", c.before);
    DirectoryFileSystem real(dir.path());
    auto calls = std::make_shared<testing::FileCalls>();
    testing::RecordingFileSystem recording(real, calls);
    Channels channels(recording);
    channels.OpenForAppend(2, "q.ttf");
    for (const std::string& line : c.lines) channels.WriteLine(2, line);
    // Opening must leave the mark in place as well: in the last two cases the content compared
    // here still ends with it.
    EXPECT_EQ(dir.Read("q.ttf"), c.before) << "written before the close";
    channels.Close(2);
    EXPECT_FALSE(channels.IsOpen(2));
    EXPECT_EQ(dir.Read("q.ttf"), c.after);
    EXPECT_EQ(testing::CallsOn(*calls, "q.ttf"), c.calls);
  }
}

// Output goes to the console device alone: a file is only appended to, or made whole at once.
TEST_F(ChannelsTest, AFileIsNeverOpenedForOutput) {
  dir_.Write("old.txt", "old content");
  for (const char* name : {"old.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorCodeOf([&] { channels_.OpenForOutput(2, name); }),
              static_cast<int>(ErrorCode::kBadFileName));
    EXPECT_FALSE(channels_.IsOpen(2));
  }
  // Only old.txt may be listed: a refusal that came after a creating open would leave new.txt
  // behind, and one after a truncating open would empty old.txt.
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(dir_.Read("old.txt"), "old content");
}

TEST_F(ChannelsTest, AppendStartsAtTheFirstEndOfFileMarkInTheLast128Bytes) {
  struct Case {
    const char* label;
    std::string before;
    std::string after;  // after appending the line "X"
  };
  // Longer than the 128 bytes searched, so a mark in front of it is out of reach: with the mark
  // the file is 201 bytes long and the search begins at offset 73.
  const std::string filler(200, 'f');
  // The two boundary cases differ by one byte. With 10 + 1 + 127 = 138 bytes the last 128 begin at
  // offset 10, exactly on the mark, and the text from there on is replaced. With 139 bytes they
  // begin at offset 11, so the mark at 10 counts as text and is kept. In the whole-line cases a
  // mark with a line end somewhere behind it is kept too, even though it lies within the 128
  // bytes.
  const Case kCases[] = {
      {"letter CR LF mark", "a\r\n\x1a", "a\r\nX\r\n"},
      {"no mark", "a\r\n", "a\r\nX\r\n"},
      {"empty file", "", "X\r\n"},
      {"mark with a tail", "ab\x1atail\x1a", "ab\r\nX\r\n"},
      {"mark earlier than the last 128", "\x1a" + filler, "\x1a" + filler + "\r\nX\r\n"},
      {"mark at the first of the last 128", std::string(10, 'g') + "\x1a" + std::string(127, 'h'),
       std::string(10, 'g') + "\r\nX\r\n"},
      {"mark just before the last 128", std::string(10, 'g') + "\x1a" + std::string(128, 'h'),
       std::string(10, 'g') + "\x1a" + std::string(128, 'h') + "\r\nX\r\n"},
      {"early mark kept, late mark cut", "\x1a" + filler + "end\x1atail",
       "\x1a" + filler + "end\r\nX\r\n"},
      {"mark typed into whole lines kept", "a\x1a\r\nb\x1a\n", "a\x1a\r\nb\x1a\nX\r\n"},
      {"mark after the last line end cut", "a\x1a\r\nb\x1atail", "a\x1a\r\nb\r\nX\r\n"},
      // What is left must end with a line end, or the line written would be glued to it.
      {"no line end", "a", "a\r\nX\r\n"},
      {"carriage return alone", "a\r", "a\r\nX\r\n"},
      {"line feed alone", "a\n", "a\nX\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // Each case rewrites the same file and uses channel 2 again, which works only because Close
    // frees both the number and the name.
    dir_.Write("q.ttf", c.before);
    channels_.OpenForAppend(2, "q.ttf");
    channels_.WriteLine(2, "X");
    channels_.Close(2);
    EXPECT_EQ(dir_.Read("q.ttf"), c.after);
  }
}

TEST_F(ChannelsTest, AppendCreatesAMissingFile) {
  channels_.OpenForAppend(2, "new.ttf");
  // Checked before anything is written: the open creates the file, not the write-out.
  EXPECT_TRUE(dir_.Exists("new.ttf"));
  channels_.WriteLine(2, "q>line");
  channels_.Close(2);
  EXPECT_EQ(dir_.Read("new.ttf"), "q>line\r\n");
}

TEST_F(ChannelsTest, RefusesBadNumbersNamesAndFilesInUse) {
  dir_.Write("taken.ttf", "keep");
  dir_.MakeFolder("folder");
  // MakeLink is tried only where links are seen. If either part is false, the link case is skipped
  // in the loop below.
  const bool links = testing::LinksAreSeen() && dir_.MakeLink("link.ttf", "taken.ttf");
  dir_.Write("locked.ttf", "keep\r\n");
  dir_.MakeReadOnly("locked.ttf");
  // Channel 3 stays open through the whole table, as the cases for a channel in use and for a file
  // open on another channel depend on it.
  channels_.OpenForAppend(3, "taken.ttf");
  struct Case {
    const char* label;
    std::function<void()> call;
    ErrorCode code;
  };
  // The expected codes also fix the order of the checks. Channel 0 is opened for output on
  // "a.ttf", a name that gives kBadFileName on a valid channel, yet kBadFileNameOrNumber is
  // expected, so the number is judged before the name. An empty name shares the code of a bad
  // number, while a path or ".." gives kBadFileName.
  const Case kCases[] = {
      {"channel 0", [&] { channels_.OpenForOutput(0, "a.ttf"); }, ErrorCode::kBadFileNameOrNumber},
      {"channel 256", [&] { channels_.OpenForAppend(256, "a.ttf"); },
       ErrorCode::kBadFileNameOrNumber},
      {"empty name", [&] { channels_.OpenForOutput(2, ""); }, ErrorCode::kBadFileNameOrNumber},
      {"name with a directory", [&] { channels_.OpenForAppend(2, "sub/a.ttf"); },
       ErrorCode::kBadFileName},
      {"dot dot", [&] { channels_.OpenForAppend(2, ".."); }, ErrorCode::kBadFileName},
      {"channel in use", [&] { channels_.OpenForAppend(3, "other.ttf"); },
       ErrorCode::kFileAlreadyOpen},
      {"file open on another channel", [&] { channels_.OpenForAppend(4, "taken.ttf"); },
       ErrorCode::kFileAlreadyOpen},
      {"directory", [&] { channels_.OpenForAppend(2, "folder"); }, ErrorCode::kPathFileAccessError},
      {"link", [&] { channels_.OpenForAppend(2, "link.ttf"); }, ErrorCode::kPathFileAccessError},
      // Whoever runs the program, the superuser too.
      {"read-only file for append", [&] { channels_.OpenForAppend(2, "locked.ttf"); },
       ErrorCode::kPathFileAccessError},
      {"write on a closed channel", [&] { channels_.WriteLine(5, "x"); },
       ErrorCode::kBadFileNameOrNumber},
      {"write on channel 0", [&] { channels_.WriteLine(0, "x"); }, ErrorCode::kBadFileNameOrNumber},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    if (std::string(c.label) == "link" && !links) continue;  // no links can be made here
    EXPECT_EQ(ErrorCodeOf(c.call), static_cast<int>(c.code));
    // Most cases aim at channel 2, so a refused open that still took the channel would show here
    // and would also turn later cases into kFileAlreadyOpen.
    EXPECT_FALSE(channels_.IsOpen(2));
  }
  EXPECT_FALSE(channels_.IsOpen(4));
  // The channel array has slots 0 to 255, so 256 must be answered with false without looking into
  // the array.
  EXPECT_FALSE(channels_.IsOpen(256));
  // The open on the busy channel 3 named this file; its absence shows that the channel is checked
  // before a file is created.
  EXPECT_FALSE(dir_.Exists("other.ttf"));
  EXPECT_EQ(dir_.Read("locked.ttf"), "keep\r\n");
  EXPECT_TRUE(channels_.IsFileOpen("taken.ttf"));
  channels_.Close(3);
  EXPECT_FALSE(channels_.IsFileOpen("taken.ttf"));
}

TEST_F(ChannelsTest, ConsoleDeviceIsAChannelWithoutAFile) {
  for (const char* name : {"con", "CON", "Con"}) {
    SCOPED_TRACE(name);
    channels_.OpenForOutput(1, name);
    EXPECT_TRUE(channels_.IsOpen(1));
    EXPECT_TRUE(channels_.IsConsole(1));
    // A console channel is open without holding a file, so its name must not count as a file in
    // use.
    EXPECT_FALSE(channels_.IsFileOpen(name));
    channels_.Close(1);
    EXPECT_FALSE(channels_.IsOpen(1));
  }
  EXPECT_TRUE(dir_.Names().empty());
  // The whole name is compared with the device name, so "con.ttf" is a file although it begins
  // with "con".
  channels_.OpenForAppend(2, "con.ttf");
  EXPECT_FALSE(channels_.IsConsole(2));
  channels_.Close(2);
  // A file of the folder, taken away through the file system that takes names literally
  // (elsewhere on Windows the name would still mean the console).
  EXPECT_EQ(files_.Unlink("con.ttf"), 0);
}

TEST_F(ChannelsTest, ClosingAChannelThatIsNotOpenDoesNothing) {
  // Holds closed but valid numbers, including the last one, 255, and numbers outside the range on
  // both sides. Unlike an open or a write, Close does not throw for a bad number.
  for (int channel : {1, 2, 255, 0, 256, -1}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(ErrorCodeOf([&] { channels_.Close(channel); }), 0);
  }
}

TEST_F(ChannelsTest, CloseAllWritesOutEveryChannel) {
  channels_.OpenForOutput(1, "con");
  channels_.OpenForAppend(2, "a.txt");
  // 255 is the highest channel, so a CloseAll that stopped one slot early would leave it open and
  // "b.txt" empty.
  channels_.OpenForAppend(255, "b.txt");
  channels_.WriteLine(2, "to a");
  channels_.WriteLine(255, "to b");
  channels_.CloseAll();
  for (int channel : {1, 2, 255}) EXPECT_FALSE(channels_.IsOpen(channel));
  EXPECT_EQ(dir_.Read("a.txt"), "to a\r\n");
  EXPECT_EQ(dir_.Read("b.txt"), "to b\r\n");
}

// A failing write-out or close takes back everything the channel wrote, closes it, and
// reports the failure.
class ChannelFailureTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // The real file system that the tests wrap. No Channels is shared here, because each test first
  // has to put its own layer between the two.
  DirectoryFileSystem real_{dir_.path()};
};

TEST_F(ChannelFailureTest, FailingWriteOutCutsTheFileBackToWhereTheChannelStarted) {
  const std::string header = "t>title\r\nb>author\r\n";
  struct Case {
    const char* label;
    std::function<void(FaultyFileSystem&)> fault;
    ErrorCode code;
  };
  // The codes follow the error number and not the step: ENOSPC, EFBIG and EDQUOT become kDiskFull
  // and EIO becomes kDeviceFault, whether the write, the sync or the close reports it. The limit
  // of 700 falls inside the 2800-byte record, so part of the record is already in the file and has
  // to be cut off again.
  const Case kCases[] = {
      {"append, disk full at the write-out",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, ENOSPC); }, ErrorCode::kDiskFull},
      {"append, file too large at the write-out",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EFBIG); }, ErrorCode::kDiskFull},
      {"append, disk fills up part-way through the write-out",
       [](FaultyFileSystem& f) { f.FailWritesAfter(700); }, ErrorCode::kDiskFull},
      {"append, write fault", [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EIO); },
       ErrorCode::kDeviceFault},
      {"append, close fails", [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 1, EIO); },
       ErrorCode::kDeviceFault},
      {"append, close fails with a full disk",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 1, ENOSPC); }, ErrorCode::kDiskFull},
#ifdef EDQUOT  // Windows has no quotas of its own to report
      {"append, quota exceeded",
       [](FaultyFileSystem& f) { f.FailCallsFrom(FileOp::kWrite, 1, EDQUOT); },
       ErrorCode::kDiskFull},
#endif
      {"append, the sync meets a write fault",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EIO); }, ErrorCode::kDeviceFault},
      {"append, the sync finds the disk full",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, ENOSPC); }, ErrorCode::kDiskFull},
#ifdef EDQUOT
      {"append, the sync finds the quota exceeded",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EDQUOT); }, ErrorCode::kDiskFull},
#endif
  };
  // Counted once before the loop, so a descriptor that a failed close leaves open shows in the
  // case that lost it.
  int descriptors = OpenDescriptors();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    dir_.Write("q.ttf", header);
    // A new layer for each case starts the call counts afresh, so "call 1" means the first such
    // call of that case. It is declared before the Channels that refers to it and so outlives it.
    FaultyFileSystem faulty(real_);
    c.fault(faulty);
    Channels channels(faulty);
    int code = ErrorCodeOf([&] {
      channels.OpenForAppend(2, "q.ttf");
      for (const std::string& line : LongestRecord()) channels.WriteLine(2, line);
      channels.Close(2);
    });
    EXPECT_EQ(code, static_cast<int>(c.code));
    EXPECT_FALSE(channels.IsOpen(2));
    EXPECT_FALSE(channels.IsFileOpen("q.ttf"));
    EXPECT_EQ(dir_.Read("q.ttf"), header);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // The channel number is free again.
    channels.OpenForAppend(2, "other.txt");
    // Nothing was written to this channel, so its close must not issue a write: in the quota case
    // writes are still set to fail, and the error would escape here.
    channels.Close(2);
  }
}

// A record written over an end-of-file mark: whichever step fails, and however the run ends
// before the write-out, the file is byte for byte what it was, never shorter with nothing
// added.
TEST_F(ChannelFailureTest, AFailedRecordOverAMarkGivesTheMarkBack) {
  // 19 bytes of header and 8 marks, 27 bytes in all. The long record runs far past the old end,
  // while the short one ends at 23 and leaves 4 marks to cut.
  const std::string marked = "t>title\r\nb>author\r\n" + std::string(8, '\x1a');
  const std::vector<std::string> kShort = {"c>"};  // shorter than what stands from the mark on
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    std::function<void(FaultyFileSystem&)> fault;
  };
  // The short record is needed where the fault sits on the truncate, as only a record ending
  // before the old end makes the write-out cut a tail. In the sync case the file has already
  // shrunk to 23 bytes when the fault comes, so giving the mark back means growing it to 27 again.
  const Case kCases[] = {
      {"the write fails", LongestRecord(),
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EFBIG); }},
      {"the disk fills up part-way", LongestRecord(),
       [](FaultyFileSystem& f) { f.FailWritesAfter(100); }},
      {"the mark's tail cannot go", kShort,
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kTruncate, 1, EIO); }},
      {"the sync fails", kShort, [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EIO); }},
      {"the close fails", LongestRecord(),
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 1, EIO); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    dir_.Write("q.ttf", marked);
    FaultyFileSystem faulty(real_);
    c.fault(faulty);
    Channels channels(faulty);
    const int code = ErrorCodeOf([&] {
      channels.OpenForAppend(2, "q.ttf");
      for (const std::string& line : c.lines) channels.WriteLine(2, line);
      channels.Close(2);
    });
    EXPECT_NE(code, 0);
    EXPECT_EQ(dir_.Read("q.ttf"), marked);
  }
  SCOPED_TRACE("the run ends before the write-out");
  dir_.Write("q.ttf", marked);
  {
    // This Channels is destroyed with a line still held and the channel open. The destructor must
    // drop that line: writing it out would change the file compared after the block.
    Channels channels(real_);
    channels.OpenForAppend(2, "q.ttf");
    channels.WriteLine(2, "c>");
    EXPECT_EQ(dir_.Read("q.ttf"), marked);
  }
  EXPECT_EQ(dir_.Read("q.ttf"), marked);
}

// Another run appends its record while this one writes: a failure then takes back nothing,
// as the cut would take the other run's record with it. Before the other run's record, this
// run's failed write-out is cut back as ever.
TEST_F(ChannelFailureTest, AFailedRecordNeverTakesAnotherRunsRecordWithIt) {
  const std::string header = "t>title\r\nb>author\r\n";
  const std::string theirs = "q>theirs\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n";
  // Another run's record lands after this run's first write, then this run's next write fails.
  class AnotherRunAppends : public testing::FileSystemWrapper {
   public:
    AnotherRunAppends(FileSystem& target, std::string record)
        : FileSystemWrapper(target), record_(std::move(record)) {}
    ssize_t Write(int fd, const void* data, std::size_t size) override {
      // The first write passes on at most 10 bytes and reports that short count, so the write-out
      // has to come back for the rest and meets the failure there. The other run's calls name the
      // base class, so they bypass this override and do not count as writes of this run. O_APPEND
      // puts its record behind the 10 bytes.
      if (writes_++ == 0) {
        const ssize_t wrote = FileSystemWrapper::Write(fd, data, std::min<std::size_t>(size, 10));
        const int other = FileSystemWrapper::Open("q.ttf", O_WRONLY | O_APPEND, 0);
        FileSystemWrapper::Write(other, record_.data(), record_.size());
        FileSystemWrapper::Close(other);
        return wrote;
      }
      // File system calls report a failure as a negative error number, not through errno.
      return -ENOSPC;
    }
    std::string record_;
    int writes_ = 0;
  };
  dir_.Write("q.ttf", header);
  AnotherRunAppends files(real_, theirs);
  Channels channels(files);
  channels.OpenForAppend(2, "q.ttf");
  for (const std::string& line : LongestRecord()) channels.WriteLine(2, line);
  EXPECT_EQ(ErrorCodeOf([&] { channels.Close(2); }), static_cast<int>(ErrorCode::kDiskFull));
  const std::string after = dir_.Read("q.ttf");
  // Only the two ends are compared. The 10 bytes this run got written lie between the header and
  // the other record, and cutting the file back to 19 bytes would remove both.
  EXPECT_TRUE(after.ends_with(theirs)) << after;
  EXPECT_TRUE(after.starts_with(header)) << after;
}

// Opening to append reads the file's size and its last bytes; a failure there closes the file
// again, leaves it as it was and the channel free.
TEST_F(ChannelFailureTest, AppendThatCannotReadTheFileEndLeavesItAsItWas) {
  const std::string marked = "t>title\r\nb>author\r\n\x1a";
  struct Case {
    const char* label;
    FileOp op;
    int error_number;
    ErrorCode code;
  };
  // While opening, EIO is reported as kDeviceIoError, whereas the same number from a write, sync
  // or close gives kDeviceFault. EACCES on the read becomes an access error.
  const Case kCases[] = {
      {"size unknown", FileOp::kSize, EIO, ErrorCode::kDeviceIoError},
      {"last bytes unreadable", FileOp::kRead, EIO, ErrorCode::kDeviceIoError},
      {"last bytes refused", FileOp::kRead, EACCES, ErrorCode::kPathFileAccessError},
  };
  const int descriptors = OpenDescriptors();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    dir_.Write("q.ttf", marked);
    FaultyFileSystem faulty(real_);
    faulty.FailCall(c.op, 1, c.error_number);
    Channels channels(faulty);
    EXPECT_EQ(ErrorCodeOf([&] { channels.OpenForAppend(2, "q.ttf"); }), static_cast<int>(c.code));
    // Shows that the fault was really met and that the failed call was not tried again.
    EXPECT_EQ(faulty.Calls(c.op), 1);
    EXPECT_FALSE(channels.IsOpen(2));
    EXPECT_EQ(dir_.Read("q.ttf"), marked);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // Only the first call was set to fail, so the same Channels can open the file now, provided
    // that the failed open left neither the number nor the name taken.
    channels.OpenForAppend(2, "q.ttf");
    channels.Close(2);
  }
}

TEST_F(ChannelFailureTest, FailingOpenLeavesTheChannelFree) {
  FaultyFileSystem faulty(real_);
  faulty.FailCall(FileOp::kOpen, 1, EMFILE);
  Channels channels(faulty);
  EXPECT_EQ(ErrorCodeOf([&] { channels.OpenForAppend(2, "q.ttf"); }),
            static_cast<int>(ErrorCode::kTooManyFiles));
  EXPECT_FALSE(channels.IsOpen(2));
  channels.OpenForAppend(2, "q.ttf");
  EXPECT_TRUE(channels.IsOpen(2));
  channels.Close(2);
}

TEST_F(ChannelFailureTest, CloseAllClosesEveryChannelAndThrowsTheFirstFailure) {
  dir_.Write("b.txt", "b old\r\n");
  FaultyFileSystem faulty(real_);
  // Counting writes this way relies on two things: nothing is written before CloseAll, and
  // channels are closed in rising order. The console channel 1 issues no file write, so channel 2
  // makes the first write, channel 3 the second and channel 4 the third, which succeeds.
  faulty.FailCall(FileOp::kWrite, 1, ENOSPC);  // the write-out of channel 2
  faulty.FailCall(FileOp::kWrite, 2, EIO);     // the write-out of channel 3
  Channels channels(faulty);
  channels.OpenForOutput(1, "con");
  channels.OpenForAppend(2, "a.txt");
  channels.OpenForAppend(3, "b.txt");
  channels.OpenForAppend(4, "c.txt");
  channels.WriteLine(2, "a");
  channels.WriteLine(3, "b new");
  channels.WriteLine(4, "c");
  // Channel 2 fails with a full disk and channel 3 with a device fault; the code of channel 2 is
  // the one thrown.
  EXPECT_EQ(ErrorCodeOf([&] { channels.CloseAll(); }), static_cast<int>(ErrorCode::kDiskFull));
  for (int channel = 1; channel <= 4; ++channel) EXPECT_FALSE(channels.IsOpen(channel));
  // The open had created this file, and taking back the record leaves it empty rather than
  // removing it.
  EXPECT_EQ(dir_.Read("a.txt"), "");
  EXPECT_EQ(dir_.Read("b.txt"), "b old\r\n");
  EXPECT_EQ(dir_.Read("c.txt"), "c\r\n");
}

}  // namespace
}  // namespace vellicor

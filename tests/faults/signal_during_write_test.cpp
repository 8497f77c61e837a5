// Terminating signals that arrive while a record is being written, in a child process with
// the program's own signal handling: the record is finished before any of them acts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/unix_terminal.h"
#include "testing/entry_keys.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {
namespace {

// Forwards to the real file system; right after the write-out number `nth` has reached the
// file it sends this process `signal`, twice.
class SignallingFiles : public FileSystemWrapper {
 public:
  SignallingFiles(FileSystem& real, int nth, int signal)
      : FileSystemWrapper(real), nth_(nth), signal_(signal) {}
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    const ssize_t written = FileSystemWrapper::Write(fd, data, size);
    if (++writes_ == nth_) {
      kill(getpid(), signal_);
      kill(getpid(), signal_);
    }
    return written;
  }

 private:
  int nth_;
  int signal_;
  int writes_ = 0;
};

TEST(SignalDuringWriteTest, ARecordIsSyncedAndClosedFirst) {
  // Nine lines of 78 characters, more than one block of the disk.
  TypedQuestion long_question;
  for (char c = 'a'; c < 'a' + 9; ++c) long_question.lines.emplace_back(78, c);
  long_question.answers = {"yes", "no"};
  std::string record = "q>" + long_question.lines[0] + "\r\n";
  for (std::size_t i = 1; i < 9; ++i) record += long_question.lines[i] + "\r\n";
  record += "1>yes\r\n2>no\r\na>1\r\nc>\r\n";
  ASSERT_GT(record.size(), 512u);

  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir report;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallSignalHandlers();
      KeyScript keys;
      NewFile(keys);
      Enter(keys, long_question);
      Review(keys, "y").Keys("e");
      SessionOptions options;
      options.keys = keys;
      options.prepare = [&](TempDir& dir) { report.Write("dir", dir.path()); };
      // Write 1 is the header, 2 the record; its sync and close are still to come.
      options.wrap_files = [signal](FileSystem& real) {
        return std::unique_ptr<FileSystem>(std::make_unique<SignallingFiles>(real, 2, signal));
      };
      const SessionResult result = RunSession(std::move(options));
      report.Write("status", std::to_string(result.status));
      _exit(0);  // keeps the run's directory for the parent
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dir = ReadAll(report.PathOf("dir"));
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(ReadAll(dir + "/QUIZ.TTF"), "t>T\r\nb>A\r\n" + record);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace vellicor::testing

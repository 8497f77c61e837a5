// What the Unix runner alone does: a session of its own, a stopped program continued, the
// permission to execute, our terminal untouched. What both systems do is in
// command_contract_test.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/command.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

// Everything this process writes to its standard output and error while it lives.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (::pipe(pipe_) != 0) std::abort();
    saved_out_ = ::dup(STDOUT_FILENO);
    saved_err_ = ::dup(STDERR_FILENO);
    ::dup2(pipe_[1], STDOUT_FILENO);
    ::dup2(pipe_[1], STDERR_FILENO);
    ::close(pipe_[1]);
  }
  ~CapturedOutput() { Finish(); }

  std::string Finish() {
    if (saved_out_ < 0) return text_;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out_, STDOUT_FILENO);
    ::dup2(saved_err_, STDERR_FILENO);
    ::close(saved_out_);
    ::close(saved_err_);
    saved_out_ = saved_err_ = -1;
    char chunk[512];
    ssize_t n;
    while ((n = ::read(pipe_[0], chunk, sizeof chunk)) > 0)
      text_.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe_[0]);
    return text_;
  }

 private:
  int pipe_[2] = {-1, -1};
  int saved_out_ = -1;
  int saved_err_ = -1;
  std::string text_;
};

void Install(const TempDir& dir, const std::string& name) {
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir.PathOf(name),
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(dir.PathOf(name).c_str(), 0755);
}

std::vector<std::string> RecordedArguments(const TempDir& dir) {
  std::vector<std::string> arguments;
  std::string content = dir.Read("argv.out");
  std::size_t begin = 0;
  for (std::size_t end; (end = content.find('\0', begin)) != std::string::npos; begin = end + 1)
    arguments.push_back(content.substr(begin, end - begin));
  return arguments;
}

class RunProgramTest : public ::testing::Test {
 protected:
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(RunProgramTest, NothingReachesTheTerminalAndNoChildIsLeft) {
  Install(dir_, "prog.exe");
  CapturedOutput output;
  RunProgram(files_, "prog", {"a b", "$(touch pwned)"}, true);
  std::string shown = output.Finish();
  EXPECT_EQ(shown, "");
  EXPECT_EQ(RecordedArguments(dir_), (std::vector<std::string>{"a b", "$(touch pwned)"}));
  // The program has been waited for: no child is left to collect.
  int waited = ::waitpid(-1, nullptr, WNOHANG);
  int error_number = errno;
  EXPECT_EQ(waited, -1);
  EXPECT_EQ(error_number, ECHILD);
}

// The program runs apart from any terminal, and one that stops is not waited on for ever.
TEST_F(RunProgramTest, TheProgramHasASessionOfItsOwnAndIsNeverWaitedOnStopped) {
  dir_.Write("prog.exe",
             "#!/bin/sh\n"
             "if (exec </dev/tty) 2>/dev/null; then echo terminal; else echo none; fi >tty.out\n"
             "ps -o sid= -p $$ | tr -d ' \\n' >sid.out\n"
             "kill -STOP $$\n"
             "echo went on >stopped.out\n");
  ::chmod(dir_.PathOf("prog.exe").c_str(), 0755);
  RunProgram(files_, "prog", {}, true);
  EXPECT_EQ(dir_.Read("tty.out"), "none\n");
  EXPECT_NE(dir_.Read("sid.out"), std::to_string(::getsid(0)));
  EXPECT_FALSE(dir_.Read("sid.out").empty());
  EXPECT_EQ(dir_.Read("stopped.out"), "went on\n");
}

TEST_F(RunProgramTest, OutputIsSeenWhenNotDiscarded) {
  Install(dir_, "prog.exe");
  CapturedOutput output;
  RunProgram(files_, "prog", {"x"}, false);
  std::string shown = output.Finish();
  EXPECT_NE(shown.find("argv_dump output"), std::string::npos) << shown;
  EXPECT_NE(shown.find("argv_dump error"), std::string::npos) << shown;
}

// Without the permission to execute it, a program cannot be started: nothing runs.
TEST_F(RunProgramTest, AProgramNobodyMayExecuteIsSilent) {
  Install(dir_, "zip.exe");
  ::chmod(dir_.PathOf("zip.exe").c_str(), 0644);
  CapturedOutput output;
  EXPECT_NO_THROW(RunProgram(files_, "zip", {"-ex", "A.TRV", "trivia.q&a"}, true));
  EXPECT_EQ(output.Finish(), "");
  EXPECT_FALSE(dir_.Exists("argv.out"));
}

// The started program holds a copy of the open folder, and with it the folder's lock: a run
// that ends while its program works leaves the folder held until the program is done.
TEST_F(RunProgramTest, AStartedProgramHoldsTheFolderAfterTheRunHasEnded) {
  ASSERT_EQ(::mkfifo(dir_.PathOf("go").c_str(), 0600), 0);
  dir_.Write("held.exe", "#!/bin/sh\nread go <go\n");
  ::chmod(dir_.PathOf("held.exe").c_str(), 0755);
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    // The run: it holds the folder, starts the program and ends at once.
    DirectoryFileSystem folder(dir_.path());
    if (folder.LockFolder(false) != 0) ::_exit(2);
    RunProgram(folder, "held", {}, true, [](const std::function<bool()>&) { ::_exit(0); });
    ::_exit(3);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run answered " << status;

  const int probed = testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {dir_.path()});
  EXPECT_EQ(probed, 1) << "another process did not find the folder held (0: free)";
  // Opening the pipe waits until the program reads it.
  const int go = ::open(dir_.PathOf("go").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(go, 0);
  EXPECT_EQ(::write(go, "go\n", 3), 3);
  ::close(go);
  // The lock comes once the program has ended.
  EXPECT_EQ(files_.LockFolder(true), 0);
  files_.UnlockFolder();
}

}  // namespace
}  // namespace vellicor

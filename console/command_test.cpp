/*
 * Exercises RunProgram and CopyFile on real temporary directories and judges them mostly by the
 * files left behind. The program tests install a helper executable, run it, and read back what it
 * recorded about its arguments, while CapturedOutput takes over the standard streams. Two of the
 * copy tests wrap the real file system, one to record the order of calls and one to make a chosen
 * call fail. A capture is finished before its results are checked, because a failure message
 * printed earlier would land in the capture.
 */
#include "console/command.h"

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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "testing/faulty_files.h"
#include "testing/recording_files.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOp;
using testing::TempDir;

// Everything this process writes to its standard output and error while it lives.
class CapturedOutput {
 public:
  CapturedOutput() {
    // Text still buffered from before the capture would otherwise be flushed into the pipe later
    // and be counted as captured.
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

  // Puts the old streams back before reading. That closes this process's last write ends of the
  // pipe, without which the read loop would never see the end. Nothing drains the pipe earlier, so
  // a captured run must write less than the pipe can hold.
  std::string Finish() {
    // A negative saved descriptor marks a finished capture, so a second call, or the destructor
    // after an explicit call, only returns the text already gathered.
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

// Sets PATH for one test and puts the old value back.
class PathSetting {
 public:
  explicit PathSetting(const std::string& value) {
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // that follows.
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~PathSetting() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  // Empty when PATH was not set at all, which differs from set to an empty text; the destructor
  // then removes the variable.
  std::optional<std::string> old_;
};

void Install(const TempDir& dir, const std::string& name) {
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir.PathOf(name),
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(dir.PathOf(name).c_str(), 0755);
}

// Splits the helper's record at its NUL bytes. An argument can't contain a NUL, so line breaks and
// empty arguments survive: "a\0\0b\0" gives "a", "" and "b". Text after the last NUL would be
// dropped.
std::vector<std::string> RecordedArguments(const TempDir& dir) {
  std::vector<std::string> arguments;
  std::string content = dir.Read("argv.out");
  std::size_t begin = 0;
  for (std::size_t end; (end = content.find('\0', begin)) != std::string::npos; begin = end + 1)
    arguments.push_back(content.substr(begin, end - begin));
  return arguments;
}

// files_ is declared after dir_ because it is built from that directory's path, and members are
// built in order of declaration.
class RunProgramTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TempDir elsewhere_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(RunProgramTest, ArgumentsArriveLiterallyAndNothingReachesTheTerminal) {
  Install(dir_, "prog.exe");
  // Texts that a shell would act on: "$(touch pwned)" would create a file, "*" would expand to
  // names, and the empty argument could vanish. The two checks for pwned and redirected look for
  // such traces.
  const std::vector<std::string> arguments = {
      "two words",   "a&b",      "a;b",    "$(touch pwned)", "`touch pwned`",
      "\"quoted\"",  "'single'", "*",      "?.ttf",          "a|b",
      ">redirected", "",         "back\\", "trivia.q&a",     "-ex",
      "line\nbreak", "%PATH%",   "~",
  };
  CapturedOutput output;
  RunProgram(files_, "prog", arguments, true);
  std::string shown = output.Finish();
  EXPECT_EQ(shown, "");
  EXPECT_EQ(RecordedArguments(dir_), arguments);
  EXPECT_EQ(dir_.Read("stdin.out"), "null");
  EXPECT_FALSE(dir_.Exists("pwned"));
  EXPECT_FALSE(dir_.Exists("redirected"));
  // The program has been waited for: no child is left to collect.
  int waited = ::waitpid(-1, nullptr, WNOHANG);
  // errno is copied at once, since the expectation macros may change it. A result of 0 would mean
  // a child still running, and a positive one a child that ended but was not collected.
  int error_number = errno;
  EXPECT_EQ(waited, -1);
  EXPECT_EQ(error_number, ECHILD);
}

// The program runs apart from any terminal, and one that stops is not waited on for ever.
TEST_F(RunProgramTest, TheProgramHasASessionOfItsOwnAndIsNeverWaitedOnStopped) {
  // Opening /dev/tty fails when a process has no controlling terminal, which gives "none". The
  // script then stops itself, so stopped.out can appear only if something sets it going again. The
  // relative names end up in dir_ because the program runs with that as its working directory.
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
  // A failed ps would leave an empty text, which also differs from this process's session number
  // and would pass the check above.
  EXPECT_FALSE(dir_.Read("sid.out").empty());
  EXPECT_EQ(dir_.Read("stopped.out"), "went on\n");
}

// The counterpart of the discarding tests: it shows that the helper does write to both streams, so
// an empty capture there means the output was really dropped.
TEST_F(RunProgramTest, OutputIsSeenWhenNotDiscarded) {
  Install(dir_, "prog.exe");
  CapturedOutput output;
  RunProgram(files_, "prog", {"x"}, false);
  std::string shown = output.Finish();
  EXPECT_NE(shown.find("argv_dump output"), std::string::npos) << shown;
  EXPECT_NE(shown.find("argv_dump error"), std::string::npos) << shown;
}

TEST_F(RunProgramTest, ProgramIsLookedForOnlyInTheDirectory) {
  struct Case {
    const char* label;
    const char* installed;  // in the directory; nullptr for none
    std::string program;
    bool runs;
  };
  // In the last case the directory starts empty and the program is given as a path, yet argv.out
  // is still expected in the directory, as the place where the program runs.
  const Case kCases[] = {
      {"name without extension runs NAME.exe", "zip.exe", "zip", true},
      {"name with extension runs as named", "zip.exe", "zip.exe", true},
      {"other extension runs as named", "tool.bin", "tool.bin", true},
      {"file without .exe is not taken", "zip", "zip", false},
      {"nothing in the directory, only on PATH", nullptr, "zip", false},
      {"a path runs that file", nullptr, VELLICOR_ARGV_DUMP_PATH, true},
  };
  // Both spellings are put on PATH, so a fallback to the search path would find something to run
  // whichever name it tried.
  Install(elsewhere_, "zip");
  Install(elsewhere_, "zip.exe");
  PathSetting path(elsewhere_.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // A fresh directory for each case keeps an argv.out from an earlier case from counting for a
    // later one.
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    if (c.installed != nullptr) Install(dir, c.installed);
    CapturedOutput output;
    RunProgram(files, c.program, {"arg"}, true);
    EXPECT_EQ(output.Finish(), "");
    EXPECT_EQ(dir.Exists("argv.out"), c.runs);
    EXPECT_FALSE(elsewhere_.Exists("argv.out"));
  }
}

TEST_F(RunProgramTest, ProgramThatCannotStartIsSilent) {
  struct Case {
    const char* label;
    std::function<void(const TempDir&)> prepare;
  };
  const Case kCases[] = {
      {"missing", [](const TempDir&) {}},
      {"not executable",
       [](const TempDir& d) {
         // Install makes the file executable, so the mode is taken away after it.
         Install(d, "zip.exe");
         ::chmod(d.PathOf("zip.exe").c_str(), 0644);
       }},
      {"not a program",
       [](const TempDir& d) {
         // The file may be executed but has neither a "#!" line nor a binary format. The kernel
         // refuses it, while execvp or a shell would run it as a script and create "ran".
         d.Write("zip.exe", "echo this must not run > ran\n");
         ::chmod(d.PathOf("zip.exe").c_str(), 0755);
       }},
      {"a directory", [](const TempDir& d) { ::mkdir(d.PathOf("zip.exe").c_str(), 0755); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    c.prepare(dir);
    CapturedOutput output;
    // The throw is only noted here and checked once the capture is over, so that its failure
    // message reaches the real output.
    bool threw = false;
    try {
      RunProgram(files, "zip", {"-ex", "A.TRV", "trivia.q&a"}, true);
    } catch (const RunError&) {
      threw = true;
    }
    EXPECT_EQ(output.Finish(), "");
    EXPECT_FALSE(threw);
    EXPECT_FALSE(dir.Exists("ran"));
    EXPECT_FALSE(dir.Exists("argv.out"));
  }
}

class CopyFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  TempDir outside_;
  DirectoryFileSystem files_{dir_.path()};
};

TEST_F(CopyFileTest, CopiesByteForByteAndReplacesTheDestination) {
  std::string content;
  // As 7 and 256 share no factor, any 256 bytes in a row hold each byte value once, NUL and line
  // ends included. For example, i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
  dir_.Write("QUIZ.TTF", content);
  dir_.Write("trivia.q&a", "an older and longer transfer file");
  CopyFile(files_, "QUIZ.TTF", "trivia.q&a");
  EXPECT_EQ(dir_.Read("trivia.q&a"), content);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), content);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"QUIZ.TTF", "trivia.q&a"}));
}

TEST_F(CopyFileTest, APlantedLinkIsReplacedNotWrittenThrough) {
  dir_.Write("QUIZ.TTF", "t>quiz\r\n");
  outside_.Write("victim", "precious");
  ASSERT_EQ(::symlink(outside_.PathOf("victim").c_str(), dir_.PathOf("trivia.q&a").c_str()), 0);
  CopyFile(files_, "QUIZ.TTF", "trivia.q&a");
  struct stat st;
  // lstat looks at the name itself; stat would follow a link that was still there and report the
  // regular file behind it.
  ASSERT_EQ(::lstat(dir_.PathOf("trivia.q&a").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir_.Read("trivia.q&a"), "t>quiz\r\n");
  EXPECT_EQ(outside_.Read("victim"), "precious");
}

// The copy is on the disk before it takes the destination's name, and the name is on the
// disk before the copy counts as made: a power cut leaves the old file or the whole copy.
TEST_F(CopyFileTest, TheCopyIsSyncedBeforeItsRenameAndTheFolderAfterIt) {
  dir_.Write("QUIZ.TTF", std::string(5000, 'q'));
  auto calls = std::make_shared<testing::FileCalls>();
  testing::RecordingFileSystem recording(files_, calls);
  CopyFile(recording, "QUIZ.TTF", "trivia.q&a");
  ASSERT_EQ(dir_.Read("trivia.q&a"), std::string(5000, 'q'));
  const auto rename = std::find_if(calls->begin(), calls->end(), [](const std::string& call) {
    return call.starts_with("rename ") && call.ends_with(" to trivia.q&a");
  });
  ASSERT_NE(rename, calls->end());
  // The temporary name isn't known beforehand, so it is cut from the call: in "rename tmp to
  // trivia.q&a" the name starts at 7 and " to " at 10, which leaves three characters, "tmp".
  const std::string temporary = rename->substr(7, rename->find(" to ") - 7);
  EXPECT_EQ(testing::CallsOn({calls->begin(), rename}, temporary),
            (std::vector<std::string>{"write 5000", "sync", "close"}));
  // The folder sync must be the one and only call after the rename.
  EXPECT_EQ(std::vector<std::string>(rename + 1, calls->end()),
            std::vector<std::string>{"folder: sync"});
}

// A failed copy leaves neither a temporary file nor the old destination: an old transfer
// file must never pass for the copy of the question file.
TEST_F(CopyFileTest, FailuresAreSilentAndLeaveNoTemporaryFileAndNoOldDestination) {
  struct Case {
    const char* label;
    const char* source;
    std::function<void(FaultyFileSystem&)> fault;
  };
  // The number given to FailCall picks which call of that kind fails: the source is opened first,
  // so open 2 is the temporary file. When the folder sync fails, the new copy already has the
  // destination's name and must be removed again. Read 2 fails after the content has been read,
  // and the copy still must not stand.
  const Case kCases[] = {
      {"missing source", "missing.ttf", [](FaultyFileSystem&) {}},
      {"source is a link", "link.ttf", [](FaultyFileSystem&) {}},
      {"temporary cannot be created", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kOpen, 2, EACCES); }},
      {"disk full", "QUIZ.TTF", [](FaultyFileSystem& f) { f.FailWritesAfter(10); }},
      {"write fault", "QUIZ.TTF", [](FaultyFileSystem& f) { f.FailCall(FileOp::kWrite, 1, EIO); }},
      {"close fails", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kClose, 2, ENOSPC); }},
      {"rename fails", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRename, 1, EIO); }},
      {"the copy cannot be synced", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSync, 1, EIO); }},
      {"the folder cannot be synced after the rename", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kSyncFolder, 1, EIO); }},
      {"source unreadable", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRead, 1, EIO); }},
      {"source unreadable at its end", "QUIZ.TTF",
       [](FaultyFileSystem& f) { f.FailCall(FileOp::kRead, 2, EIO); }},
  };
  dir_.Write("QUIZ.TTF", std::string(5000, 'q'));
  // The link leads to a good source file, so this case fails only because the source is a link.
  ASSERT_EQ(::symlink("QUIZ.TTF", dir_.PathOf("link.ttf").c_str()), 0);
  // Taken before the destination first exists, so one comparison shows both that it is gone and
  // that no temporary file stayed.
  const std::vector<std::string> without_destination = dir_.Names();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    dir_.Write("trivia.q&a", "old");
    // A new wrapper for each case starts the call counts afresh and carries no fault over.
    FaultyFileSystem faulty(files_);
    c.fault(faulty);
    EXPECT_NO_THROW(CopyFile(faulty, c.source, "trivia.q&a"));
    EXPECT_EQ(dir_.Names(), without_destination);
  }
}

}  // namespace
}  // namespace vellicor

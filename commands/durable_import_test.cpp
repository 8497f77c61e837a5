// vellicor import and convert where the run is cut short or the file cannot grow: signals, a
// kill, a file-size limit, a name taken meanwhile, a write-protected file. Through the built
// program run as a process.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/commands_run.h"
#include "testing/session.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

std::vector<std::string> Import(const std::string& bank, const std::string& name) {
  return {"import", bank, "--title", "T", "--author", "A", name};
}

std::vector<std::string> Program(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {VellicorPath(VELLICOR_PROGRAM_PATH)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// A bank large enough that its import is still writing when a signal comes.
std::string LargeBank() {
  std::string bank = "question,answer 1,answer 2,correct\r\n";
  for (int i = 0; i < 200000; ++i) {
    bank += "Question number " + std::to_string(i) + " of a large bank?,yes,no,1\r\n";
  }
  return bank;
}

// The hidden files of the folder, where a run keeps its temporary file.
std::vector<std::string> Temporaries(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.Names()) {
    if (name.starts_with(".")) found.push_back(name);
  }
  return found;
}

// Watches the folder for the temporary file of a run; the wait ends when one is made.
class TemporaryWatch {
 public:
  explicit TemporaryWatch(const TempDir& dir) : dir_(dir) {
    fd_ = inotify_init1(IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, dir.path().c_str(), IN_CREATE);
  }
  ~TemporaryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  TemporaryWatch(const TemporaryWatch&) = delete;
  TemporaryWatch& operator=(const TemporaryWatch&) = delete;

  // The temporary file's name, or nothing when none came (the run ended first, or a minute
  // passed: a guard against a hang, not a timing).
  std::optional<std::string> Wait() {
    for (;;) {
      if (auto names = Temporaries(dir_); !names.empty()) return names.front();
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 60000) <= 0) return std::nullopt;
      alignas(inotify_event) char events[4096];
      if (read(fd_, events, sizeof events) <= 0) return std::nullopt;
    }
  }

 private:
  const TempDir& dir_;
  int fd_ = -1;
};

// Ctrl+C, a terminate and a hang-up stop the import at once and take its temporary file with
// it; nothing of the new file is left, and nothing under its name.
TEST(DurableImportTest, AnEndingSignalMidImportLeavesNoTemporaryFile) {
  const std::string bank = LargeBank();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    dir.Write("bank.csv", bank);
    TemporaryWatch watch(dir);
    ProgramRun run(dir.path(), Program(Import("bank.csv", "big")));
    ASSERT_TRUE(watch.Wait().has_value()) << run.Wait().err;
    kill(run.Pid(), signal);
    const ProgramResult result = run.Wait();
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"bank.csv"});
  }
}

// A killed import leaves its temporary file; the next import is neither blocked nor misled by
// it ("File already exists" for a name that is free), and clears it.
TEST(DurableImportTest, AKilledImportsTemporaryNeverBlocksTheNextAndIsCleared) {
  TempDir dir;
  dir.Write("bank.csv", LargeBank());
  dir.Write("small.csv", "question,answer 1,answer 2,correct\r\nQ?,a,b,2\r\n");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "with --force" : "without --force");
    TemporaryWatch watch(dir);
    ProgramRun run(dir.path(), Program(Import("bank.csv", "big")));
    const std::optional<std::string> temporary = watch.Wait();
    ASSERT_TRUE(temporary.has_value()) << run.Wait().err;
    kill(run.Pid(), SIGKILL);
    EXPECT_EQ(run.Wait().status, 128 + SIGKILL);
    ASSERT_TRUE(dir.Exists(*temporary)) << "a kill leaves the temporary file";

    std::vector<std::string> again = Import("small.csv", "big");
    if (force) again.emplace_back("--force");
    const ProgramResult result = Vellicor(dir, again);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.TTF", "bank.csv", "small.csv"}));
    std::filesystem::remove(dir.PathOf("BIG.TTF"));
  }
}

// A file of the name that appears while the import reads its bank is not replaced without
// --force: the new file takes a free name or none.
TEST(DurableImportTest, ANameTakenWhileImportingIsNotReplaced) {
  TempDir dir;
  dir.Write("bank.csv", LargeBank());
  TemporaryWatch watch(dir);
  ProgramRun run(dir.path(), Program(Import("bank.csv", "big")));
  ASSERT_TRUE(watch.Wait().has_value()) << run.Wait().err;
  dir.Write("BIG.TTF", "someone else's");
  const ProgramResult result = run.Wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vellicor: BIG.TTF: File already exists\n");
  EXPECT_EQ(dir.Read("BIG.TTF"), "someone else's");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.TTF", "bank.csv"}));
}

TEST(DurableImportTest, ForceNeverReplacesAWriteProtectedFile) {
  TempDir dir;
  dir.Write("bank.csv", "question,answer 1,answer 2,correct\r\nQ?,a,b,2\r\n");
  dir.Write("WORLD.TTF", "protected");
  dir.MakeReadOnly("WORLD.TTF");
  std::vector<std::string> forced = Import("bank.csv", "world");
  forced.emplace_back("--force");
  const ProgramResult result = Vellicor(dir, forced);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vellicor: WORLD.TTF: write-protected; it is never replaced\n");
  EXPECT_EQ(dir.Read("WORLD.TTF"), "protected");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"WORLD.TTF", "bank.csv"}));
}

// The program under a file-size limit of `bytes`, as a shell's ulimit sets it: the signal of
// the limit at its default, which ends a program that does not see to it.
std::vector<std::string> Limited(std::size_t bytes, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {PYTHON3_PATH, "-c",
                                  "import os, resource, signal, sys\n"
                                  "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\n"
                                  "n = int(sys.argv[1])\n"
                                  "resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))\n"
                                  "os.execv(sys.argv[2], sys.argv[2:])\n",
                                  std::to_string(bytes)};
  const std::vector<std::string> program = Program(arguments);
  all.insert(all.end(), program.begin(), program.end());
  return all;
}

TEST(DurableImportTest, AFileSizeLimitIsAFullDiskAndLeavesNothingHalfDone) {
  TempDir dir;
  dir.Write("bank.csv", LargeBank());
  const ProgramResult result = RunProgramIn(dir.path(), Limited(100000, Import("bank.csv", "big")));
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.err, "vellicor: BIG.TTF: Disk full\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"bank.csv"});
}

TEST(DurableImportTest, UnderAFileSizeLimitConvertGoesOnToTheNextFile) {
  TempDir dir;
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
  // A file far beyond the limit, then one well within it.
  std::string big = "t>T\r\nb>A\r\n";
  for (int i = 0; i < 20000; ++i) {
    big += "q>Question " + std::to_string(i) + "\r\n1>" + std::to_string(i * 7919) +
           "\r\n2>b\r\na>1\r\nc>\r\n";
  }
  dir.Write("BIG.TTF", big);
  dir.Write("SMALL.TTF", kWorkedExampleFile);
  const std::size_t limit = 100000;
  ASSERT_GT(big.size(), limit);
  const ProgramResult result =
      RunProgramIn(dir.path(), Limited(limit, {"convert", "BIG.TTF", "SMALL.TTF"}));
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("BIG.TTF: not converted"), std::string::npos) << result.out;
  EXPECT_FALSE(dir.Exists("BIG.TRV"));
  EXPECT_TRUE(dir.Exists("SMALL.TRV")) << result.out << result.err;
  EXPECT_EQ(dir.Read("BIG.TTF"), big);
  for (const std::string& name : dir.Names()) EXPECT_FALSE(name.starts_with(".")) << name;
}

}  // namespace
}  // namespace vellicor::testing

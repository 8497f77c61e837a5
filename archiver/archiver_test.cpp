#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testing/system_call_trace.h"
#include "testing/temp_dir.h"

namespace {

using vellicor::testing::TempDir;

constexpr const char* kTransfer = "trivia.q&a";
// 2001-02-03 04:05:06 UTC: an even second, as the archive's time stamps are.
constexpr time_t kStamp = 981173106;

struct Outcome {
  int status = -1;  // the exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it
  std::string out;
  std::string err;
};

// What the file-size limit of a process is, and what its signal does there.
struct SizeLimit {
  rlim_t bytes = 0;  // 0: none
  bool signal_ignored = true;
};

// A program started as a real process in `dir`, its output collected apart from `dir`.
class Process {
 public:
  Process(const TempDir& dir, const std::vector<std::string>& argv, SizeLimit limit = {}) {
    const std::string out_path = scratch_.PathOf("out");
    const std::string err_path = scratch_.PathOf("err");
    pid_ = fork();
    if (pid_ != 0) return;
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.path().c_str()) != 0)
      _exit(126);
    if (limit.bytes != 0) {
      // Ignored, the write then fails with EFBIG; at its default, it ends the process.
      std::signal(SIGXFSZ, limit.signal_ignored ? SIG_IGN : SIG_DFL);
      const rlimit size{limit.bytes, limit.bytes};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }

  pid_t pid() const { return pid_; }

  Outcome Wait() const {
    Outcome outcome;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    }
    outcome.out = scratch_.Read("out");
    outcome.err = scratch_.Read("err");
    return outcome;
  }

 private:
  TempDir scratch_;
  pid_t pid_ = -1;
};

Outcome RunIn(const TempDir& dir, const std::vector<std::string>& argv, SizeLimit limit = {}) {
  return Process(dir, argv, limit).Wait();
}

// Both stand-ins keep one contract: the one on libzip and the one on zlib of the Windows
// build, built here too so that its archives meet unzip and libzip's reader.
class ArchiverTest : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Archivers, ArchiverTest,
                         ::testing::Values(VELLICOR_ARCHIVER_PATH, VELLICOR_ZLIB_ARCHIVER_PATH),
                         [](const auto& info) { return info.index == 0 ? "Libzip" : "Zlib"; });

// A folder holding the archiver under its working name, as the program runs it.
struct ArchiverDir {
  TempDir dir;
  explicit ArchiverDir(const char* archiver) {
    std::filesystem::copy_file(archiver, dir.PathOf("zip.exe"));
    ::chmod(dir.PathOf("zip.exe").c_str(), 0755);
  }
  static std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"./zip.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  Outcome Zip(const std::vector<std::string>& args, SizeLimit limit = {}) const {
    return RunIn(dir, Command(args), limit);
  }
};

std::string Scrambled(std::size_t size) {
  std::mt19937 bits(7);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(bits() & 0xFF);
  return text;
}

// Quiz-like text with some noise, so that deflating has real work to do.
std::string QuizText(std::size_t size) {
  std::string text;
  std::mt19937 bits(3);
  while (text.size() < size)
    text += "q>what is " + std::to_string(bits() % 100000) + "?\r\n1>yes\r\n2>no\r\nc>\r\n";
  text.resize(size);
  return text;
}

std::uint16_t LittleEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST_P(ArchiverTest, PacksTheSourceByteForByte) {
  std::string every_byte;
  for (int i = 0; i < 512; ++i) every_byte += static_cast<char>(i & 0xFF);
  struct Case {
    const char* name;
    std::string content;
    const char* old_game;  // a file already under the game file's name, or null
    std::string game = "QUIZ.TRV";
  };
  const Case kCases[] = {
      {"question file", "t>Rivers\r\nb>Ann\r\nq>Longest?\r\n1>Nile\r\n2>Amazon\r\n1\r\nc>\r\n",
       nullptr},
      {"empty", "", nullptr},
      {"every byte value", every_byte, nullptr},
      {"10 MB", QuizText(std::size_t{10} * 1024 * 1024), nullptr},
      {"over an older file", "q>new\r\n", "not an archive"},
      // The archiver's own temporary file must fit beside the longest names.
      {"250-byte game file name", "q>long\r\n", nullptr, std::string(246, 'G') + ".TRV"},
      {"255-byte game file name over an older file", "q>longest\r\n", "old",
       std::string(251, 'H') + ".TRV"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiverDir a(GetParam());
    a.dir.Write(kTransfer, c.content);
    const timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.dir.PathOf(kTransfer).c_str(), times, 0), 0);
    if (c.old_game != nullptr) a.dir.Write(c.game, c.old_game);

    const Outcome zipped = a.Zip({"-ex", c.game, kTransfer});
    EXPECT_EQ(zipped.status, 0) << zipped.err;
    EXPECT_EQ(zipped.err, "");
    EXPECT_EQ(a.dir.Names(), (std::vector<std::string>{c.game, kTransfer, "zip.exe"}));
    EXPECT_EQ(a.dir.Read(kTransfer), c.content);

    const Outcome tested = RunIn(a.dir, {"unzip", "-t", c.game});
    EXPECT_EQ(tested.status, 0) << tested.out;
    const Outcome unpacked = RunIn(a.dir, {"unzip", "-p", c.game, kTransfer});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out.size(), c.content.size());
    EXPECT_TRUE(unpacked.out == c.content);

    int error = 0;
    zip_t* archive = zip_open(a.dir.PathOf(c.game).c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    zip_stat_t entry;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &entry), 0);
    EXPECT_STREQ(entry.name, kTransfer);
    EXPECT_EQ(entry.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entry.size, c.content.size());
    EXPECT_EQ(entry.mtime, kStamp);
    zip_discard(archive);

    // The local header's flags carry the deflating level: bits 1-2 = 01 is the highest.
    const std::string bytes = a.dir.Read(c.game);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(LittleEndian16(bytes, 6) & 6, 2);
  }
}

// Seen in the system calls: the finished temporary file is synced before it is renamed over
// the game file, and the folder after the rename, so that a power cut leaves the older game
// file or the whole new one.
TEST_P(ArchiverTest, SyncsTheArchiveBeforeItsRenameAndTheFolderAfterIt) {
  using vellicor::testing::SystemCall;
  ArchiverDir a(GetParam());
  a.dir.Write(kTransfer, QuizText(5000));
  a.dir.Write("QUIZ.TRV", "older game file");
  TempDir traces;
  std::vector<std::string> argv = vellicor::testing::TracingCommand(traces.PathOf("trace"));
  const std::vector<std::string> zip = ArchiverDir::Command({"-ex", "QUIZ.TRV", kTransfer});
  argv.insert(argv.end(), zip.begin(), zip.end());
  const Outcome outcome = RunIn(a.dir, argv);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<SystemCall> calls = vellicor::testing::ReadSystemCalls(traces.PathOf("trace"));
  const auto is_sync_of = [](int fd) {
    return [fd](const SystemCall& call) {
      return (call.name == "fsync" || call.name == "fdatasync") && call.Descriptor() == fd &&
             call.result == "0";
    };
  };
  const auto rename = std::find_if(calls.begin(), calls.end(), [](const SystemCall& call) {
    return call.name.starts_with("rename") && call.Names("QUIZ.TRV") && call.result == "0";
  });
  ASSERT_NE(rename, calls.end()) << "no rename onto the game file";
  // The temporary file beside the game file.
  const auto temporary = std::find_if(calls.begin(), rename, [](const SystemCall& call) {
    return call.name.starts_with("open") && (call.Names("/.trv") || call.Names("\".trv"));
  });
  ASSERT_NE(temporary, rename);
  const int fd = std::atoi(temporary->result.c_str());
  const auto synced = std::find_if(temporary + 1, rename, is_sync_of(fd));
  EXPECT_NE(synced, rename) << "the temporary file is not synced before the rename";
  EXPECT_EQ(std::find_if(temporary + 1, synced,
                         [fd](const SystemCall& call) {
                           return call.name == "close" && call.Descriptor() == fd;
                         }),
            synced)
      << "closed before it was synced";
  // The folder: a directory opened after the rename and synced.
  const auto folder = std::find_if(rename + 1, calls.end(), [](const SystemCall& call) {
    return call.name.starts_with("open") && call.Names("O_DIRECTORY");
  });
  ASSERT_NE(folder, calls.end()) << "no folder opened after the rename";
  EXPECT_NE(std::find_if(folder + 1, calls.end(), is_sync_of(std::atoi(folder->result.c_str()))),
            calls.end())
      << "the folder is not synced after the rename";
}

TEST_P(ArchiverTest, NamesTheEntryWithoutItsFolder) {
  ArchiverDir a(GetParam());
  std::filesystem::create_directory(a.dir.PathOf("in"));
  a.dir.Write("in/QUIZ.TTF", "q>x\r\n");
  EXPECT_EQ(a.Zip({"-ex", "QUIZ.TRV", "in/QUIZ.TTF"}).status, 0);
  const Outcome unpacked = RunIn(a.dir, {"unzip", "-p", "QUIZ.TRV", "QUIZ.TTF"});
  EXPECT_EQ(unpacked.status, 0);
  EXPECT_EQ(unpacked.out, "q>x\r\n");
}

TEST_P(ArchiverTest, WrongArgumentsGiveOneUsageLine) {
  const std::vector<std::vector<std::string>> kCases = {
      {},
      {"-ex"},
      {"-ex", "QUIZ.TRV"},
      {"-x", "QUIZ.TRV", kTransfer},
      {"QUIZ.TRV", kTransfer},
      {"-ex", "QUIZ.TRV", kTransfer, "more"},
      {"-ex", "", kTransfer},
      {"-ex", "QUIZ.TRV", ""},
  };
  for (const auto& args : kCases) {
    SCOPED_TRACE(testing::PrintToString(args));
    ArchiverDir a(GetParam());
    a.dir.Write(kTransfer, "q>x\r\n");
    const Outcome o = a.Zip(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "usage: ./zip.exe -ex GAME SOURCE\n");
    EXPECT_EQ(a.dir.Names(), (std::vector<std::string>{kTransfer, "zip.exe"}));
  }
}

TEST_P(ArchiverTest, FailureLeavesNoGameFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* game;
    const char* source;
    void (*prepare)(const TempDir&);
    SizeLimit size_limit;
    const char* why;  // the start of the message line
    int status = 1;   // 3: no room for the game file
  };
  const Case kCases[] = {
      {"source missing",
       "QUIZ.TRV",
       "absent.q&a",
       nullptr,
       {},
       "./zip.exe: cannot read absent.q&a: "},
      {"source is a folder",
       "QUIZ.TRV",
       "folder",
       [](const TempDir& d) { std::filesystem::create_directory(d.PathOf("folder")); },
       {},
       "./zip.exe: cannot read folder: "},
      {"target folder missing",
       "nowhere/QUIZ.TRV",
       kTransfer,
       nullptr,
       {},
       "./zip.exe: cannot write nowhere/QUIZ.TRV: "},
      {"target is a folder",
       "QUIZ.TRV",
       kTransfer,
       [](const TempDir& d) { std::filesystem::create_directory(d.PathOf("QUIZ.TRV")); },
       {},
       "./zip.exe: cannot write QUIZ.TRV: "},
      {"writing fails part way",
       "QUIZ.TRV",
       kTransfer,
       nullptr,
       {rlim_t{64} * 1024, true},
       "./zip.exe: cannot write QUIZ.TRV: ",
       3},
      {"file-size limit, its signal at the default",
       "QUIZ.TRV",
       kTransfer,
       nullptr,
       {rlim_t{64} * 1024, false},
       "./zip.exe: cannot write QUIZ.TRV: ",
       3},
      {"a pipe under the game file's name",
       "QUIZ.TRV",
       kTransfer,
       [](const TempDir& d) { ASSERT_EQ(mkfifo(d.PathOf("QUIZ.TRV").c_str(), 0600), 0); },
       {},
       "./zip.exe: cannot write QUIZ.TRV: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiverDir a(GetParam());
    a.dir.Write(kTransfer, Scrambled(std::size_t{1024} * 1024));
    if (c.prepare != nullptr) c.prepare(a.dir);
    const std::vector<std::string> before = a.dir.Names();

    const Outcome o = a.Zip({"-ex", c.game, c.source}, c.size_limit);
    EXPECT_EQ(o.status, c.status) << "ended by signal " << o.signal;
    EXPECT_EQ(o.err.rfind(c.why, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(a.dir.Names(), before);
  }
}

// Ended by a hang-up, terminate or interrupt signal while it works: no temporary file stays.
// The Unix stand-in's own contract: on Windows no such signal reaches the archiver.
TEST(ArchiverTest, AnEndingSignalLeavesNothingBehind) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    ArchiverDir a(VELLICOR_ARCHIVER_PATH);
    // Enough to keep it deflating for a while after its temporary file is made.
    a.dir.Write(kTransfer, Scrambled(std::size_t{32} * 1024 * 1024));
    const std::vector<std::string> before = a.dir.Names();
    const Process zip(a.dir, ArchiverDir::Command({"-ex", "QUIZ.TRV", kTransfer}));
    bool temporary_seen = false;
    for (int i = 0; i < 10000 && !temporary_seen; ++i) {
      for (const std::string& name : a.dir.Names()) temporary_seen |= name.starts_with(".trv");
      if (!temporary_seen) usleep(1000);
    }
    EXPECT_TRUE(temporary_seen);
    kill(zip.pid(), signal);
    const Outcome o = zip.Wait();
    EXPECT_EQ(o.signal, signal) << "status " << o.status;
    EXPECT_EQ(a.dir.Names(), before);
  }
}

}  // namespace

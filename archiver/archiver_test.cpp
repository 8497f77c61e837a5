#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

using vellicor::testing::TempDir;

constexpr const char* kTransfer = "trivia.q&a";
// 2001-02-03 04:05:06 UTC: an even second, as the archive's time stamps are.
constexpr time_t kStamp = 981173106;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program as a real process in `dir`, its output collected apart from `dir`. A
// `size_limit` caps the size of every file the process writes.
Outcome RunIn(const TempDir& dir, const std::vector<std::string>& argv, rlim_t size_limit = 0) {
  TempDir scratch;
  const std::string out_path = scratch.PathOf("out");
  const std::string err_path = scratch.PathOf("err");
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.path().c_str()) != 0)
      _exit(126);
    if (size_limit != 0) {
      // The write then fails with EFBIG instead of killing the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{size_limit, size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    outcome.status = WEXITSTATUS(status);
  outcome.out = scratch.Read("out");
  outcome.err = scratch.Read("err");
  return outcome;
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
  Outcome Zip(const std::vector<std::string>& args, rlim_t size_limit = 0) const {
    std::vector<std::string> argv{"./zip.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunIn(dir, argv, size_limit);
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
  };
  const Case kCases[] = {
      {"question file", "t>Rivers\r\nb>Ann\r\nq>Longest?\r\n1>Nile\r\n2>Amazon\r\n1\r\nc>\r\n",
       nullptr},
      {"empty", "", nullptr},
      {"every byte value", every_byte, nullptr},
      {"10 MB", QuizText(std::size_t{10} * 1024 * 1024), nullptr},
      {"over an older file", "q>new\r\n", "not an archive"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiverDir a(GetParam());
    a.dir.Write(kTransfer, c.content);
    const timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.dir.PathOf(kTransfer).c_str(), times, 0), 0);
    if (c.old_game != nullptr) a.dir.Write("QUIZ.TRV", c.old_game);

    const Outcome zipped = a.Zip({"-ex", "QUIZ.TRV", kTransfer});
    EXPECT_EQ(zipped.status, 0) << zipped.err;
    EXPECT_EQ(zipped.err, "");
    EXPECT_EQ(a.dir.Names(), (std::vector<std::string>{"QUIZ.TRV", kTransfer, "zip.exe"}));
    EXPECT_EQ(a.dir.Read(kTransfer), c.content);

    const Outcome tested = RunIn(a.dir, {"unzip", "-t", "QUIZ.TRV"});
    EXPECT_EQ(tested.status, 0) << tested.out;
    const Outcome unpacked = RunIn(a.dir, {"unzip", "-p", "QUIZ.TRV", kTransfer});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out.size(), c.content.size());
    EXPECT_TRUE(unpacked.out == c.content);

    int error = 0;
    zip_t* archive = zip_open(a.dir.PathOf("QUIZ.TRV").c_str(), ZIP_RDONLY, &error);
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
    const std::string bytes = a.dir.Read("QUIZ.TRV");
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(LittleEndian16(bytes, 6) & 6, 2);
  }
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
    rlim_t size_limit;
    const char* why;  // the start of the message line
  };
  const Case kCases[] = {
      {"source missing", "QUIZ.TRV", "absent.q&a", nullptr, 0,
       "./zip.exe: cannot read absent.q&a: "},
      {"source is a folder", "QUIZ.TRV", "folder",
       [](const TempDir& d) { std::filesystem::create_directory(d.PathOf("folder")); }, 0,
       "./zip.exe: cannot read folder: "},
      {"target folder missing", "nowhere/QUIZ.TRV", kTransfer, nullptr, 0,
       "./zip.exe: cannot write nowhere/QUIZ.TRV: "},
      {"target is a folder", "QUIZ.TRV", kTransfer,
       [](const TempDir& d) { std::filesystem::create_directory(d.PathOf("QUIZ.TRV")); }, 0,
       "./zip.exe: cannot write QUIZ.TRV: "},
      {"writing fails part way", "QUIZ.TRV", kTransfer, nullptr, rlim_t{64} * 1024,
       "./zip.exe: cannot write QUIZ.TRV: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiverDir a(GetParam());
    a.dir.Write(kTransfer, Scrambled(std::size_t{1024} * 1024));
    if (c.prepare != nullptr) c.prepare(a.dir);
    const std::vector<std::string> before = a.dir.Names();

    const Outcome o = a.Zip({"-ex", c.game, c.source}, c.size_limit);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind(c.why, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(a.dir.Names(), before);
  }
}

}  // namespace

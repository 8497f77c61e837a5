// vellicor import and convert where the run is cut short or the file cannot grow: signals, a
// kill, a file-size limit, a write-protected file. Through the built program run as a process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "testing/call_hold.h"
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

// A bank whose file takes many writes.
std::string LargeBank() {
  std::string bank = "question,answer 1,answer 2,correct\r\n";
  for (int i = 0; i < 20000; ++i) {
    bank += "Question number " + std::to_string(i) + " of a large bank?,yes,no,1\r\n";
  }
  return bank;
}

// The program, sent `signal` by a tracer when it syncs the new file: the file is written then,
// and not yet in place (the program syncs nothing else).
std::vector<std::string> SignalledAtTheSync(int signal, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {STRACE_PATH, "-qq",
                                  "-o",        "/dev/null",
                                  "-E",        "ASAN_OPTIONS=detect_leaks=0",
                                  "-e",        "trace=fdatasync",
                                  "-e",        "inject=fdatasync:signal=" + std::to_string(signal)};
  const std::vector<std::string> program = Program(arguments);
  all.insert(all.end(), program.begin(), program.end());
  return all;
}

// Ctrl+C, a terminate and a hang-up stop the import at once and take its temporary file with
// it; nothing of the new file is left, and nothing under its name.
TEST(DurableImportTest, AnEndingSignalMidImportLeavesNoTemporaryFile) {
  const std::string bank = LargeBank();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    dir.Write("bank.csv", bank);
    const ProgramResult result =
        RunProgramIn(dir.path(), SignalledAtTheSync(signal, Import("bank.csv", "big")));
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"bank.csv"});
  }
}

// A signal that the program was started ignoring stays ignored, as nohup asks for a hang-up:
// the import goes on to its end.
TEST(DurableImportTest, ASignalIgnoredAtTheStartStaysIgnored) {
  TempDir dir;
  dir.Write("bank.csv", LargeBank());
  std::vector<std::string> traced = SignalledAtTheSync(SIGHUP, Import("bank.csv", "big"));
  traced.insert(std::find(traced.begin(), traced.end(), VellicorPath(VELLICOR_PROGRAM_PATH)),
                "nohup");
  const ProgramResult result = RunProgramIn(dir.path(), traced);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.TTF", "bank.csv"}));
}

// A killed import leaves its temporary file; the next import is neither blocked nor misled by
// it ("File already exists" for a name that is free), and clears it.
TEST(DurableImportTest, AKilledImportsTemporaryNeverBlocksTheNextAndIsCleared) {
  TempDir dir;
  dir.Write("bank.csv", LargeBank());
  dir.Write("small.csv", "question,answer 1,answer 2,correct\r\nQ?,a,b,2\r\n");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "with --force" : "without --force");
    const ProgramResult killed =
        RunProgramIn(dir.path(), SignalledAtTheSync(SIGKILL, Import("bank.csv", "big")));
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    const std::vector<std::string> left = dir.Names();
    ASSERT_EQ(left.size(), 3u) << "a kill leaves the temporary file";
    EXPECT_TRUE(left.front().starts_with(".")) << left.front();

    std::vector<std::string> again = Import("small.csv", "big");
    if (force) again.emplace_back("--force");
    const ProgramResult result = Vellicor(dir, again);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.TTF", "bank.csv", "small.csv"}));
    std::filesystem::remove(dir.PathOf("BIG.TTF"));
  }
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

// The program, sent `signal` by a tracer as it puts the new file under its name (at the
// rename, which then goes on): from then on the run reports the file it made.
std::vector<std::string> SignalledAtTheRename(int signal,
                                              const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {
      STRACE_PATH, "-qq",
      "-o",        "/dev/null",
      "-E",        "ASAN_OPTIONS=detect_leaks=0",
      "-e",        "trace=rename,renameat,renameat2",
      "-e",        "inject=rename,renameat,renameat2:signal=" + std::to_string(signal) + ":when=1"};
  const std::vector<std::string> program = Program(arguments);
  all.insert(all.end(), program.begin(), program.end());
  return all;
}

const char kSmallBank[] = "question,answer 1,answer 2,correct\r\nQ?,a,b,2\r\n";
const char kSmallFile[] = "t>T\r\nb>A\r\nq>Q?\r\n1>a\r\n2>b\r\na>2\r\nc>\r\n";

// Once the new file takes its name the import is done: a signal then neither leaves the run
// reported as failed with the file in place nor takes the old file away under --force.
TEST(DurableImportTest, AnEndingSignalAsTheFileTakesItsNameEndsInSuccess) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (force ? ", with --force" : ""));
      TempDir dir;
      dir.Write("bank.csv", kSmallBank);
      if (force) dir.Write("SMALL.TTF", "t>old\r\nb>A\r\n");
      std::vector<std::string> arguments = Import("bank.csv", "small");
      if (force) arguments.emplace_back("--force");
      const ProgramResult result =
          RunProgramIn(dir.path(), SignalledAtTheRename(signal, arguments));
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, "SMALL.TTF: 1 question\n");
      EXPECT_EQ(dir.Read("SMALL.TTF"), kSmallFile);
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SMALL.TTF", "bank.csv"}));
    }
  }
}

// One import held at the rename that puts its file in place while another starts in the same
// folder and clears what dead runs left there: the held run's temporary file is a live run's
// and stays, and the first import still makes its file and reports it.
TEST(DurableImportTest, AnImportStartingWhileAnotherRenamesItsFileLeavesThatFileToIt) {
  TempDir dir;
  dir.Write("bank.csv", kSmallBank);
  CallHold hold("rename", VELLICOR_CALL_HOLD_PATH);
  ProgramRun first(dir.path(), hold.Command(Program(Import("bank.csv", "first"))));
  ASSERT_TRUE(hold.WaitUntilHeld(first.Pid())) << first.Wait().err;
  const std::vector<std::string> held = dir.Names();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_TRUE(held.front().starts_with(".vellicor-")) << held.front();

  const ProgramResult second = Vellicor(dir, Import("bank.csv", "second"));
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{held.front(), "SECOND.TTF", "bank.csv"}));

  hold.Release();
  const ProgramResult result = first.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "FIRST.TTF: 1 question\n");
  EXPECT_EQ(dir.Read("FIRST.TTF"), kSmallFile);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FIRST.TTF", "SECOND.TTF", "bank.csv"}));
}

// A user's hidden files whose names look like the program's temporary files, but are not of
// their exact form, are the user's: an import clears what dead runs left and only that.
TEST(DurableImportTest, AnImportClearsOnlyTheExactNamesDeadRunsLeave) {
  TempDir dir;
  dir.Write("bank.csv", kSmallBank);
  const std::vector<std::string> users = {".copy-notes.tmp", ".vellicor-notes.tmp",
                                          ".vellicor-12.tmp", ".trvnotes"};
  for (const std::string& name : users) dir.Write(name, "the user's own");
  dir.Write(".vellicor-4194000-0.tmp", "a dead run's");
  dir.Write(".copy-4194000-0.tmp", "a dead run's");
  const ProgramResult result = Vellicor(dir, Import("bank.csv", "small"));
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> expected = users;
  expected.insert(expected.end(), {"SMALL.TTF", "bank.csv"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
  for (const std::string& name : users) EXPECT_EQ(dir.Read(name), "the user's own");
}

// The command run as the user nobody, through setpriv.
std::vector<std::string> AsNobody(const std::vector<std::string>& command) {
  std::vector<std::string> all = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups"};
  all.insert(all.end(), command.begin(), command.end());
  return all;
}

struct FileOwner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  ino_t inode;
  bool operator==(const FileOwner&) const = default;
};

FileOwner OwnerOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

// The file's access list as the system keeps it, empty for none.
std::string AccessListOf(const std::string& path) {
  char list[1024];
  const ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", list, sizeof list);
  return size > 0 ? std::string(list, static_cast<std::size_t>(size)) : std::string();
}

// A forced import keeps what the replaced file's user set: a private quiz stays private, and
// another user's file stays theirs when the superuser replaces it.
TEST(DurableImportTest, ForceKeepsTheReplacedFilesModeAndOwner) {
  const bool superuser = ::geteuid() == 0;
  for (const uid_t owner : {::geteuid(), static_cast<uid_t>(65534)}) {
    if (owner != ::geteuid() && !superuser) {
      std::cout << "needs the superuser: another user's file not tried\n";
      continue;
    }
    for (const mode_t mode : {0600, 0640}) {
      SCOPED_TRACE(std::to_string(owner) + " " + std::to_string(mode));
      TempDir dir;
      dir.Write("bank.csv", kSmallBank);
      dir.Write("SMALL.TTF", "t>old\r\nb>A\r\n");
      const std::string path = dir.PathOf("SMALL.TTF");
      ASSERT_EQ(::chown(path.c_str(), owner, owner == 65534 ? 65534 : ::getegid()), 0);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      const FileOwner before = OwnerOf(path);
      std::vector<std::string> forced = Import("bank.csv", "small");
      forced.emplace_back("--force");
      const ProgramResult result = Vellicor(dir, forced);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("SMALL.TTF"), kSmallFile);
      const FileOwner after = OwnerOf(path);
      EXPECT_EQ(after.uid, before.uid);
      EXPECT_EQ(after.gid, before.gid);
      EXPECT_EQ(after.mode, before.mode);
    }
  }
}

// As the user nobody in a folder everyone may write: a file it may not write is never
// replaced, whatever the reason (its mode, its owner, its access list); one it may write but
// cannot keep the owner of is written over in place and stays its owner's; its own is
// replaced, keeping its access list.
TEST(DurableImportTest, AsAnotherUserForceReplacesNothingItMayNotWriteOrKeep) {
  if (::geteuid() != 0) {
    std::cout << "needs the superuser, to run the program as the user nobody\n";
    GTEST_SKIP() << "needs the superuser";
  }
  struct Case {
    const char* label;
    uid_t owner;
    mode_t mode;
    const char* access_list;  // an entry of it as setfacl -m takes it, or none
    bool written;
    bool same_file;
  };
  const Case kCases[] = {
      {"root's, everyone reads", 0, 0644, nullptr, false, true},
      {"root's, private", 0, 0600, nullptr, false, true},
      {"root's, everyone writes", 0, 0666, nullptr, true, true},
      {"its own, private", 65534, 0600, nullptr, true, false},
      {"root's, everyone writes, its list keeps nobody out", 0, 0666, "u:nobody:r--", false, true},
      {"root's, private, its list lets nobody write", 0, 0600, "u:nobody:rw-", true, true},
      {"its own, its list lets root's group read", 65534, 0600, "g:root:r--", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    dir.Write("bank.csv", kSmallBank);
    dir.Write("SMALL.TTF", "t>old\r\nb>A\r\n");
    const std::string path = dir.PathOf("SMALL.TTF");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.access_list) {
      ASSERT_EQ(RunProgramIn(dir.path(), {SETFACL_PATH, "-m", c.access_list, path}).status, 0);
    }
    const FileOwner before = OwnerOf(path);
    const std::string list_before = AccessListOf(path);
    std::vector<std::string> forced = Import("bank.csv", "small");
    forced.emplace_back("--force");
    const ProgramResult result = RunProgramIn(dir.path(), AsNobody(Program(forced)));
    if (c.written) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("SMALL.TTF"), kSmallFile);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "vellicor: SMALL.TTF: write-protected; it is never replaced\n");
      EXPECT_EQ(dir.Read("SMALL.TTF"), "t>old\r\nb>A\r\n");
    }
    const FileOwner after = OwnerOf(path);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.inode == before.inode, c.same_file);
    EXPECT_EQ(AccessListOf(path), list_before);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SMALL.TTF", "bank.csv"}));
  }
}

// A command under a file-size limit of `bytes`, as a shell's ulimit sets it: the signal of
// the limit at its default, which ends a program that does not see to it.
std::vector<std::string> LimitedCommand(std::size_t bytes,
                                        const std::vector<std::string>& command) {
  std::vector<std::string> all = {PYTHON3_PATH, "-c",
                                  "import os, resource, signal, sys\n"
                                  "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\n"
                                  "n = int(sys.argv[1])\n"
                                  "resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))\n"
                                  "os.execv(sys.argv[2], sys.argv[2:])\n",
                                  std::to_string(bytes)};
  all.insert(all.end(), command.begin(), command.end());
  return all;
}

// The program so.
std::vector<std::string> Limited(std::size_t bytes, const std::vector<std::string>& arguments) {
  return LimitedCommand(bytes, Program(arguments));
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

// As the user nobody in root's folder, which it may not write: its own private file, and
// root's file that everyone may write, are written over in place, but only once the whole
// bank is read, and stay the same files with their owners and modes; a bank with a problem
// leaves them as they were, a file-size limit met while writing is told as what it did, and a
// file the user may not write is left alone.
TEST(DurableImportTest, AsAnotherUserInAFolderItMayNotWriteForceWritesTheFileOverInPlace) {
  if (::geteuid() != 0) {
    std::cout << "needs the superuser, to run the program as the user nobody\n";
    GTEST_SKIP() << "needs the superuser";
  }
  const std::string kOld = "t>old\r\nb>A\r\n";
  struct Case {
    const char* label;
    uid_t owner;
    mode_t mode;
    const char* bank;
    std::size_t size_limit;  // 0 for none
    int status;
    std::string err;
    std::string content;
  };
  const std::string cut_short =
      "vellicor: SMALL.TTF: written over in place, as no file can be made beside it, and it may "
      "hold only part of the new file: Disk full\n";
  const Case kCases[] = {
      {"its own, private", 65534, 0600, "bank.csv", 0, 0, "", kSmallFile},
      {"root's, everyone writes", 0, 0666, "bank.csv", 0, 0, "", kSmallFile},
      {"a bank with a problem", 65534, 0600, "bad.csv", 0, 1,
       "bad.csv:3: fewer than 2 answers\nbad.csv:3: no correct answer given\n"
       "vellicor: import: SMALL.TTF not written: 2 problems in bad.csv\n",
       kOld},
      {"a file-size limit", 65534, 0600, "big.csv", 100000, 1, cut_short, ""},
      {"root's, everyone reads", 0, 0644, "bank.csv", 0, 1,
       "vellicor: SMALL.TTF: write-protected; it is never replaced\n", kOld},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("bank.csv", kSmallBank);
    dir.Write("bad.csv", std::string(kSmallBank) + "bad\r\n");
    dir.Write("big.csv", LargeBank());
    dir.Write("SMALL.TTF", kOld);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string path = dir.PathOf("SMALL.TTF");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const FileOwner before = OwnerOf(path);
    std::vector<std::string> forced = Import(c.bank, "small");
    forced.emplace_back("--force");
    // The limit set before the change of user, by a helper the user may not run.
    const std::vector<std::string> as_nobody = AsNobody(Program(forced));
    const ProgramResult result = RunProgramIn(
        dir.path(), c.size_limit > 0 ? LimitedCommand(c.size_limit, as_nobody) : as_nobody);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, c.err);
    if (c.size_limit > 0) {
      EXPECT_EQ(dir.Read("SMALL.TTF").size(), c.size_limit);
    } else {
      EXPECT_EQ(dir.Read("SMALL.TTF"), c.content);
    }
    EXPECT_EQ(OwnerOf(path), before);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"SMALL.TTF", "bad.csv", "bank.csv", "big.csv"}));
  }
}

}  // namespace
}  // namespace vellicor::testing

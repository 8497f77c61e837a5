// vellicor convert, through the built program run as a process with the real archiver.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/files.h"
#include "qafile/format.h"
#include "testing/commands_run.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"
#include "testing/sleeping_call.h"
#include "testing/system_call_trace.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// A game file as the archiver writes it: an archive.
bool IsArchive(const std::string& bytes) { return bytes.rfind("PK", 0) == 0; }

// Gives the folder the real archiver under its stored name. copy_file throws if the name is taken,
// so this can be called once for each folder.
void LayArchiver(const TempDir& dir) {
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
}

const std::string kFaulty = FileText({"t>T", "b>A", "q>Q", "1>a", "2>b", "a>3", "c>"});

// The faulty file stands between two good ones, to show that it does not stop the one after it.
// The call's status is the highest of the three: 0, 1 and 0 give 1.
TEST(ConvertCommandTest, ThreeFilesInOneCallTheFaultyOneLeftAsItIs) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("A.TTF", kWorkedExampleFile);
  dir.Write("B.TTF", kFaulty);
  dir.Write("C.TTF", kWorkedExampleFile);
  const ProgramResult result = Vellicor(dir, {"convert", "A.TTF", "B.TTF", "C.TTF"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "A.TTF: converted to A.TRV\n"
            "B.TTF: not converted: the file has problems (see vellicor check)\n"
            "C.TTF: converted to C.TRV\n");
  // The problem itself goes to standard error, which leaves standard output with one line for each
  // file.
  EXPECT_EQ(result.err, "B.TTF:6: correct answer 3 names no answer: the record has 2\n");
  EXPECT_TRUE(IsArchive(dir.Read("A.TRV")));
  EXPECT_TRUE(IsArchive(dir.Read("C.TRV")));
  // The question files stay, the archiver has its stored name, the transfer file is gone.
  EXPECT_EQ(dir.Read("A.TTF"), kWorkedExampleFile);
  EXPECT_EQ(dir.Read("B.TTF"), kFaulty);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"A.TRV", "A.TTF", "B.TTF", "C.TRV", "C.TTF",
                                                   "quorbelt.dat"}));
  // Every file converted: status 0.
  const ProgramResult again = Vellicor(dir, {"convert", "--force", "A.TTF", "C.TTF"});
  // The game files of the first call are still there, so without --force both would be refused.
  EXPECT_EQ(again.status, 0) << again.err;
}

TEST(ConvertCommandTest, AnExistingGameFileIsKeptUnlessForceIsGiven) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("QUIZ.TTF", kWorkedExampleFile);
  dir.Write("QUIZ.TRV", "old");
  const ProgramResult kept = Vellicor(dir, {"convert", "QUIZ.TTF"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out,
            "QUIZ.TTF: not converted: a QUIZ.TRV file already exists (--force replaces it)\n");
  EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");
  const ProgramResult forced = Vellicor(dir, {"convert", "QUIZ.TTF", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "QUIZ.TTF: converted to QUIZ.TRV\n");
  EXPECT_TRUE(IsArchive(dir.Read("QUIZ.TRV")));
  EXPECT_EQ(dir.Read("QUIZ.TTF"), kWorkedExampleFile);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
}

// Each operand stands alone: the files named beside a pattern that matches nothing are
// converted. Where the program matches the pattern itself (Windows), it is a file that is not
// there; elsewhere the shell would have matched it, and the program takes it as a name.
TEST(ConvertCommandTest, APatternThatMatchesNothingStopsOnlyItself) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("ONE.TTF", kWorkedExampleFile);
  dir.Write("TWO.TTF", kWorkedExampleFile);
  const ProgramResult result = Vellicor(dir, {"convert", "ONE.TTF", "nomatch*.TTF", "TWO.TTF"});
  const std::string nomatch =
      RunsTheWindowsProgram()
          ? "not converted: File not found"
          : "not converted: 'nomatch*.TTF' is no name for a question file: 1 to 8 letters or "
            "digits";
  EXPECT_EQ(result.out, "ONE.TTF: converted to ONE.TRV\nnomatch*.TTF: " + nomatch +
                            "\nTWO.TTF: converted to TWO.TRV\n");
  EXPECT_EQ(result.status, RunsTheWindowsProgram() ? 2 : 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"ONE.TRV", "ONE.TTF", "TWO.TRV", "TWO.TTF", "quorbelt.dat"}));
}

// A game file that is there is named as the folder spells it. Only a folder that knows no letter
// case (Windows) finds world.TRV for WORLD.TTF; elsewhere it is another file.
TEST(ConvertCommandTest, AGameFileFoundIsNamedAsTheFolderSpellsIt) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("WORLD.TTF", kWorkedExampleFile);
  dir.Write("world.TRV", "old");
  const ProgramResult result = Vellicor(dir, {"convert", "WORLD.TTF"});
  if (RunsTheWindowsProgram()) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "WORLD.TTF: not converted: a world.TRV file already exists (--force replaces it)\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"WORLD.TTF", "quorbelt.dat", "world.TRV"}));
    EXPECT_EQ(dir.Read("world.TRV"), "old");
    // The one replaced keeps its spelling, and is told so.
    const ProgramResult forced = Vellicor(dir, {"convert", "--force", "WORLD.TTF"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, "WORLD.TTF: converted to world.TRV\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"WORLD.TTF", "quorbelt.dat", "world.TRV"}));
    EXPECT_TRUE(IsArchive(dir.Read("world.TRV")));
  } else {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "WORLD.TTF: converted to WORLD.TRV\n");
    EXPECT_EQ(dir.Read("world.TRV"), "old");
  }
}

// `vellicor ARGUMENTS...` with its `calls` traced into `trace_path`, the tracer found along the
// path as a shell finds it.
std::vector<std::string> Traced(const std::string& trace_path, const std::string& calls,
                                const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"/usr/bin/env"};
  for (const std::string& argument : TracingCommand(trace_path, calls)) command.push_back(argument);
  command.push_back(VellicorPath(VELLICOR_PROGRAM_PATH));
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// A forced conversion that makes no new game file leaves the old one as it was, and nothing
// of its own in the folder.
TEST(ConvertCommandTest, AFailedForcedConversionLeavesTheOldGameFile) {
  struct Case {
    const char* what;
    std::string archiver_bytes;
    bool write_protected;
    std::string line;
  };
  const Case kCases[] = {
      {"an archiver that cannot start", "not a program", false,
       "QUIZ.TTF: not converted: for some reason the QUIZ.TRV file did not get converted\n"},
      {"a write-protected game file", "", true,
       "QUIZ.TTF: not converted: Path/File access error\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.archiver_bytes.empty()) {
      LayArchiver(dir);
    } else {
      dir.Write("quorbelt.dat", c.archiver_bytes);
    }
    dir.Write("QUIZ.TTF", kWorkedExampleFile);
    dir.Write("QUIZ.TRV", "old");
    if (c.write_protected) dir.MakeReadOnly("QUIZ.TRV");
    const ProgramResult result = Vellicor(dir, {"convert", "--force", "QUIZ.TTF"});
    EXPECT_EQ(result.out, c.line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  }
}

// A question file of `records` records of random bytes that a line may hold: its archive is
// hardly smaller than the file.
std::string ScrambledQuestionFile(int records) {
  std::mt19937 bits(7);
  const auto line = [&] {
    std::string text;
    while (text.size() < 70) {
      const char byte = static_cast<char>(bits() & 0xFF);
      if (IsFileCharacter(byte)) text += byte;
    }
    return text;
  };
  std::string file = "t>T\r\nb>A\r\n";
  for (int i = 0; i < records; ++i)
    file += "q>" + line() + "\r\n1>" + line() + "\r\n2>" + line() + "\r\na>1\r\nc>\r\n";
  return file;
}

// The same for an archiver that dies as it works and one that a file-size limit stops (the
// copy fits under the limit, the archive does not).
TEST(ConvertCommandTest, AForcedConversionWhoseArchiverFailsLeavesTheOldGameFile) {
  struct Case {
    const char* what;
    std::string archiver_script;  // the real archiver when empty
    std::string limit;            // ulimit -f, in blocks of 512 bytes
    std::string why;
  };
  const Case kCases[] = {
      {"an archiver killed", "#!/bin/sh\nkill -KILL $$\n", "",
       "for some reason the QUIZ.TRV file did not get converted"},
      // The stand-in archiver says that it had no room.
      {"a file-size limit", "", "1", "Disk full"},
  };
  const std::string questions = ScrambledQuestionFile(2);
  ASSERT_LT(questions.size(), 512u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayArchiver(dir);
    if (!c.archiver_script.empty()) {
      std::filesystem::remove(dir.PathOf("quorbelt.dat"));
      dir.Write("quorbelt.dat", c.archiver_script);
      std::filesystem::permissions(dir.PathOf("quorbelt.dat"), std::filesystem::perms::owner_all);
    }
    dir.Write("QUIZ.TTF", questions);
    dir.Write("QUIZ.TRV", "old");
    std::vector<std::string> command = {
        "/bin/sh",
        "-c",
        "ulimit -f " + (c.limit.empty() ? "unlimited" : c.limit) + "; exec \"$0\" \"$@\"",
        VellicorPath(VELLICOR_PROGRAM_PATH),
        "convert",
        "--force",
        "QUIZ.TTF"};
    const ProgramResult result = RunProgramIn(dir.path(), command);
    EXPECT_EQ(result.out, "QUIZ.TTF: not converted: " + c.why + "\n");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");
    EXPECT_EQ(dir.Read("QUIZ.TTF"), questions);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  }
}

// The line that tells of the conversion comes only once the archiver has its stored name back,
// the transfer file is gone, a replaced game file is in its place, and all that is on the
// disk: a power cut after the line keeps the folder as the line says.
TEST(ConvertCommandTest, TheLineComesOnlyOnceTheNamesAreOnTheDisk) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "an old game file replaced" : "a new game file");
    TempDir dir;
    LayArchiver(dir);
    dir.Write("QUIZ.TTF", kWorkedExampleFile);
    if (replaced) dir.Write("QUIZ.TRV", "old");
    TempDir traces;
    const ProgramResult result = RunProgramIn(
        dir.path(), Traced(traces.PathOf("trace"), kFileCalls, {"convert", "--force", "QUIZ.TTF"}));
    ASSERT_EQ(result.out, "QUIZ.TTF: converted to QUIZ.TRV\n") << result.err;
    EXPECT_TRUE(IsArchive(dir.Read("QUIZ.TRV")));

    const std::vector<SystemCall> trace = ReadSystemCalls(traces.PathOf("trace"));
    const auto renamed = [](const std::string& from, const std::string& to) {
      return [=](const SystemCall& call) {
        return call.name.starts_with("rename") && call.Names("\"" + from + "\"") &&
               call.Names("\"" + to + "\"") && call.result == "0";
      };
    };
    std::size_t at = FindCall(trace, 0, renamed("zip.exe", "quorbelt.dat"));
    ASSERT_LT(at, trace.size()) << "no rename of zip.exe back to quorbelt.dat";
    at = FindCall(trace, at, [](const SystemCall& call) {
      return call.name.starts_with("unlink") && call.Names("\"trivia.q&a\"") && call.result == "0";
    });
    ASSERT_LT(at, trace.size()) << "no delete of trivia.q&a after the rename back";
    if (replaced) {
      at = FindCall(trace, at, renamed("QUIZ.TRV.new", "QUIZ.TRV"));
      ASSERT_LT(at, trace.size()) << "no rename of the new game file into its place";
    }
    const std::size_t synced = FindFolderSync(trace, at);
    const std::size_t told = FindCall(trace, 0, [](const SystemCall& call) {
      return call.name == "write" && call.Descriptor() == 1 && call.Names("converted to QUIZ.TRV");
    });
    ASSERT_LT(told, trace.size()) << "the line never reached standard output";
    EXPECT_LT(synced, told) << "no folder sync between the last change and the line";
  }
}

// Names and texts beyond ASCII, as a user types them on the command line: the files of
// those names are checked, converted and exported, even where the PC character set has no
// such letters, and a title and an author reach the file in that set.
TEST(ConvertCommandTest, NamesAndTextsBeyondAsciiAreTakenAsTyped) {
  TempDir dir;
  LayArchiver(dir);
  const std::vector<std::string> names = {"\u00C7a.TTF", "\u20ACuro.TTF", "\u65E5\u672C.TTF"};
  for (const std::string& name : names) dir.Write(name, kWorkedExampleFile);

  const ProgramResult checked = Vellicor(dir, {"check", names[0], names[1], names[2]});
  EXPECT_EQ(checked.status, 0) << checked.err;
  const ProgramResult converted = Vellicor(dir, {"convert", names[0], names[1], names[2]});
  EXPECT_EQ(converted.status, 0) << converted.err;
  std::string lines;
  for (const std::string& name : names) {
    const std::string game = name.substr(0, name.size() - 3) + "TRV";
    lines += name + ": converted to " + game + "\n";
    EXPECT_TRUE(IsArchive(dir.Read(game))) << game;
  }
  EXPECT_EQ(converted.out, lines);

  const ProgramResult exported = Vellicor(dir, {"export", names[2], "--to", "csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  dir.Write("bank.csv", exported.out);
  const ProgramResult imported =
      Vellicor(dir, {"import", "bank.csv", "--title", "Caf\u00E9", "--author", "Zo\u00EB", "CAFE"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(dir.Read("CAFE.TTF").substr(0, 15), "t>Caf\x82\r\nb>Zo\x89\r\n");
}

// A folder without an archiver of its own: the command takes the one installed with the
// program, found from the program's place, so that a staged or moved install works as well;
// the folder keeps no name of the archiver's. The Unix program is installed into a prefix of
// the test's and moved; the program that VELLICOR_PROGRAM names (the Windows one under wine,
// its archiver beside it as in its ZIP) runs where it lies.
TEST(ConvertCommandTest, WithoutAnArchiverBesideTheFileTheInstalledOneConverts) {
  TempDir dir;
  dir.MakeFolder("quiz");
  dir.Write("quiz/QUIZ.TTF", kWorkedExampleFile);
  std::vector<std::string> programs;
  if (std::getenv("VELLICOR_PROGRAM") != nullptr) {
    programs.push_back(VellicorPath(VELLICOR_PROGRAM_PATH));
  } else {
    std::filesystem::create_directories(dir.PathOf("usr/bin"));
    std::filesystem::create_directories(dir.PathOf("usr/libexec/vellicor"));
    std::filesystem::copy_file(VELLICOR_PROGRAM_PATH, dir.PathOf("usr/bin/vellicor"));
    std::filesystem::copy_file(ArchiverPath(), dir.PathOf("usr/libexec/vellicor/quorbelt.dat"));
    programs.push_back(dir.PathOf("usr/bin/vellicor"));
    programs.push_back(dir.PathOf("moved/bin/vellicor"));
  }
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    if (program == dir.PathOf("moved/bin/vellicor"))
      std::filesystem::rename(dir.PathOf("usr"), dir.PathOf("moved"));
    const ProgramResult result =
        RunProgramIn(dir.PathOf("quiz"), {program, "convert", "--force", "QUIZ.TTF"});
    EXPECT_EQ(result.out, "QUIZ.TTF: converted to QUIZ.TRV\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(IsArchive(dir.Read("quiz/QUIZ.TRV")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.PathOf("quiz")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF"}));
    std::filesystem::remove(dir.PathOf("quiz/QUIZ.TRV"));
  }
  // Only the installed archiver itself: not one in a folder of another name beside it.
  if (programs.size() == 2) {
    std::filesystem::rename(dir.PathOf("moved/libexec/vellicor"),
                            dir.PathOf("moved/libexec/other"));
    const ProgramResult result =
        RunProgramIn(dir.PathOf("quiz"), {programs[1], "convert", "QUIZ.TTF"});
    EXPECT_EQ(result.out, "QUIZ.TTF: not converted: the quorbelt.dat file is missing\n");
  }
}

TEST(ConvertCommandTest, WhatStopsAConversionIsSaidOnItsLine) {
  struct Case {
    const char* what;
    bool archiver;
    std::string archiver_bytes;  // replaces the real archiver when not empty
    std::string name;
    std::string line;
    int status;
  };
  const Case kCases[] = {
      {"no archiver", false, "", "QUIZ.TTF",
       "QUIZ.TTF: not converted: the quorbelt.dat file is missing\n", 1},
      {"an archiver that writes nothing", true, "#!/bin/sh\nexit 0\n", "QUIZ.TTF",
       "QUIZ.TTF: not converted: for some reason the QUIZ.TRV file did not get converted\n", 1},
      {"no such file", true, "", "NONE.TTF", "NONE.TTF: not converted: File not found\n", 2},
      {"not a question file's name", true, "", "notes.txt",
       "notes.txt: not converted: a question file's name ends in .TTF\n", 1},
      {"a device's name", true, "", "con.ttf",
       "con.ttf: not converted: 'con.ttf' is no name for a question file: the computer keeps "
       "that name for a device\n",
       1},
      {"a name the new-file screen refuses", true, "", "my quiz.TTF",
       "my quiz.TTF: not converted: 'my quiz.TTF' is no name for a question file: 1 to 8 "
       "letters or digits\n",
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.archiver) LayArchiver(dir);
    if (!c.archiver_bytes.empty()) {
      std::filesystem::remove(dir.PathOf("quorbelt.dat"));
      dir.Write("quorbelt.dat", c.archiver_bytes);
      std::filesystem::permissions(dir.PathOf("quorbelt.dat"), std::filesystem::perms::owner_all);
    }
    dir.Write("QUIZ.TTF", kWorkedExampleFile);
    dir.Write("notes.txt", kWorkedExampleFile);
    dir.Write("con.ttf", kWorkedExampleFile);
    dir.Write("my quiz.TTF", kWorkedExampleFile);
    const ProgramResult result = Vellicor(dir, {"convert", c.name});
    EXPECT_EQ(result.out, c.line);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kWorkedExampleFile);
    EXPECT_FALSE(dir.Exists("trivia.q&a"));
    EXPECT_FALSE(dir.Exists("zip.exe"));
  }
}

// The one file a game file holds, as unzip gives it back; empty when it cannot.
std::string Unpacked(const TempDir& dir, const std::string& game) {
  const ProgramResult unpacked =
      RunProgramIn(dir.path(), {"/usr/bin/unzip", "-p", game, "trivia.q&a"});
  return unpacked.status == 0 ? unpacked.out : std::string();
}

// A question file behind a link or from a named pipe is read once, as check reads it, and
// the game file holds the bytes that were checked.
TEST(ConvertCommandTest, ALinkAndANamedPipeAreConvertedAsCheckReadsThem) {
  struct Case {
    const char* what;
    std::string script;  // in a folder of source.txt, the question file's bytes
    std::string name;
  };
  const Case kCases[] = {
      {"a question file behind a link", "ln -s source.txt LINK.TTF && \"$0\" convert LINK.TTF",
       "LINK"},
      {"a question file behind a link to another folder",
       "mkdir elsewhere && mv source.txt elsewhere/ && ln -s elsewhere/source.txt AWAY.TTF && "
       "\"$0\" convert AWAY.TTF",
       "AWAY"},
      {"a question file from a named pipe",
       "mkfifo PIPE.TTF && { cat source.txt > PIPE.TTF & } && \"$0\" convert PIPE.TTF", "PIPE"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayArchiver(dir);
    dir.Write("source.txt", kWorkedExampleFile);
    const ProgramResult result = VellicorInShell(dir, c.script);
    EXPECT_EQ(result.out, c.name + ".TTF: converted to " + c.name + ".TRV\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Unpacked(dir, c.name + ".TRV"), kWorkedExampleFile);
    EXPECT_FALSE(dir.Exists("trivia.q&a"));
    EXPECT_FALSE(dir.Exists("zip.exe"));
    // Nothing hidden of the run's own is left either.
    for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << name;
  }
}

// A question file of `bytes` bytes or a little more that check takes, its records hardly
// packed smaller.
std::string QuestionFileOfAbout(std::size_t bytes) {
  return ScrambledQuestionFile(static_cast<int>(bytes / 230) + 1);
}

// A copy that the disk or the file-size limit stops says so, and leaves the folder as it was.
TEST(ConvertCommandTest, ACopyThatTheDiskOrASizeLimitStopsIsADiskFull) {
  struct Case {
    const char* what;
    bool old_game_file;
    std::string limit;  // ulimit -f, in blocks of 512 bytes
  };
  const Case kCases[] = {
      // The limit holds for every file the run writes, its standard output too: the line
      // fits under it.
      {"a file-size limit", false, "1"},
      {"a file-size limit over an old game file", true, "1"},
      {"a file-size limit halfway through the copy", true, "4"},
  };
  const std::string questions = QuestionFileOfAbout(4096);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayArchiver(dir);
    dir.Write("QUIZ.TTF", questions);
    if (c.old_game_file) dir.Write("QUIZ.TRV", "old");
    const ProgramResult result =
        VellicorInShell(dir, "ulimit -f " + c.limit + "; exec \"$0\" convert --force QUIZ.TTF");
    EXPECT_EQ(result.out, "QUIZ.TTF: not converted: Disk full\n");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(dir.Read("QUIZ.TTF"), questions);
    std::vector<std::string> names = {"QUIZ.TTF", "quorbelt.dat"};
    if (c.old_game_file) {
      EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");
      names.insert(names.begin(), "QUIZ.TRV");
    }
    EXPECT_EQ(dir.Names(), names);
  }
}

// The same on a nearly full disk: a small file system of its own, mounted for the run in a
// namespace of its own, with room for the question file and an old game file, and for the
// copy or not.
TEST(ConvertCommandTest, ANearlyFullDiskIsADiskFull) {
  struct Case {
    const char* what;
    std::size_t bytes;  // of the question file, on a disk of 64 KiB
  };
  const Case kCases[] = {
      {"no room for the copy", std::size_t{40} * 1024},
      {"room for the copy, none for its archive", std::size_t{20} * 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.MakeFolder("small");
    dir.Write("source.txt", QuestionFileOfAbout(c.bytes));
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs small && cd small && cp ../source.txt QUIZ.TTF && "
        "echo old > QUIZ.TRV && ln -s \"$1\" quorbelt.dat && \"$0\" convert --force QUIZ.TTF; "
        "echo \"status $?\"; ls -A; cat QUIZ.TRV; cmp QUIZ.TTF ../source.txt && echo same";
    const ProgramResult result = RunProgramIn(
        dir.path(), {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                     script, VellicorPath(VELLICOR_PROGRAM_PATH), ArchiverPath()});
    EXPECT_EQ(result.out,
              "QUIZ.TTF: not converted: Disk full\nstatus 1\nQUIZ.TRV\nQUIZ.TTF\nquorbelt.dat\n"
              "old\nsame\n")
        << result.err;
  }
}

// A forced convert killed between its archiver and the replacing leaves the new game file
// under its name of its own; the next convert in the folder clears it, and no name near it.
TEST(ConvertCommandTest, AKilledForcedConvertsNewGameFileIsClearedByTheNextOne) {
  TempDir dir;
  TempDir control;
  std::filesystem::copy_file(ArchiverPath(), control.PathOf("archiver"));
  std::filesystem::permissions(control.PathOf("archiver"), std::filesystem::perms::owner_all);
  // The first run of the archiver packs, then kills the convert that started it.
  dir.Write("quorbelt.dat", "#!/bin/sh\n\"" + control.PathOf("archiver") + "\" \"$@\" || exit\n" +
                                "[ -e '" + control.PathOf("killed") + "' ] && exit\n" + "touch '" +
                                control.PathOf("killed") + "'\nkill -KILL $PPID\n");
  std::filesystem::permissions(dir.PathOf("quorbelt.dat"), std::filesystem::perms::owner_all);
  dir.Write("QUIZ.TTF", kWorkedExampleFile);
  dir.Write("OTHER.TTF", kWorkedExampleFile);
  dir.Write("QUIZ.TRV", "old");
  dir.Write("notes.TRV.NEW", "someone's own");
  dir.Write("QUIZ.TRV.new.txt", "someone's own");

  const ProgramResult killed = Vellicor(dir, {"convert", "--force", "QUIZ.TTF"});
  ASSERT_EQ(killed.status, 128 + 9) << killed.out << killed.err;
  ASSERT_TRUE(IsArchive(dir.Read("QUIZ.TRV.new")));
  EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");

  const ProgramResult next = Vellicor(dir, {"convert", "OTHER.TTF"});
  EXPECT_EQ(next.out, "OTHER.TTF: converted to OTHER.TRV\n");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(dir.Read("QUIZ.TRV"), "old");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"OTHER.TRV", "OTHER.TTF", "QUIZ.TRV", "QUIZ.TRV.new.txt",
                                      "QUIZ.TTF", "notes.TRV.NEW", "quorbelt.dat"}));
  EXPECT_EQ(dir.Read("notes.TRV.NEW"), "someone's own");
  EXPECT_EQ(dir.Read("QUIZ.TRV.new.txt"), "someone's own");
}

// The same for what such a run left, laid into the folder: any convert clears it, on every
// system.
TEST(ConvertCommandTest, ADeadRunsNewGameFileIsClearedByAnyConvert) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("QUIZ.TTF", kWorkedExampleFile);
  dir.Write("OLD.TRV", "old");
  dir.Write("OLD.TRV.new", "left by a dead run");
  dir.Write("trivia.trv", "left by a dead run");
  dir.Write("notes.new", "someone's own");
  dir.Write("B.TRV.newer", "someone's own");
  const ProgramResult result = Vellicor(dir, {"convert", "QUIZ.TTF"});
  EXPECT_EQ(result.out, "QUIZ.TTF: converted to QUIZ.TRV\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"B.TRV.newer", "OLD.TRV", "QUIZ.TRV", "QUIZ.TTF",
                                                   "notes.new", "quorbelt.dat"}));
}

// Whether the file at `path` holds `text`, looked at until it does or 10 s have gone by.
bool WaitForTextInFile(const std::string& path, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (ReadAll(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A convert holds the folder before it looks for the game file: one that another run makes
// while the convert waits for its turn is found, not converted over.
TEST(ConvertCommandTest, TheGameFileIsLookedForOnlyOnceTheFolderIsHeld) {
  TempDir dir;
  LayArchiver(dir);
  dir.Write("QUIZ.TTF", kWorkedExampleFile);
  DirectoryFileSystem other_run(dir.path());
  ASSERT_EQ(other_run.LockFolder(false), 0);
  TempDir traces;
  ProgramRun convert(dir.path(), Traced(traces.PathOf("trace"), "flock", {"convert", "QUIZ.TTF"}));
  // The convert has found the folder held (the run goes on to let go of it whatever came).
  EXPECT_TRUE(WaitForTextInFile(traces.PathOf("trace"), " = -1 EAGAIN"))
      << ReadAll(traces.PathOf("trace"));
  dir.Write("QUIZ.TRV", "the other run's");
  other_run.UnlockFolder();
  const ProgramResult result = convert.Wait();
  EXPECT_EQ(result.out,
            "QUIZ.TTF: not converted: a QUIZ.TRV file already exists (--force replaces it)\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.Read("QUIZ.TRV"), "the other run's");
}

// Starts a convert of another file while the session holds the folder for its own
// conversion, and notes whether that run was still waiting when the session let go.
class ConvertDuringConversion : public FileSystemWrapper {
 public:
  // `other` and `waited` belong to the test, which reads them after the session, so they have to
  // outlive this object.
  ConvertDuringConversion(FileSystem& real, const std::string& folder,
                          std::unique_ptr<ProgramRun>& other, bool& waited)
      : FileSystemWrapper(real), folder_(folder), other_(other), waited_(waited) {}

  int LockFolder(bool wait) override {
    const int result = FileSystemWrapper::LockFolder(wait);
    // The first lock is the start-up's; the second the conversion's.
    if (++locks_ == 2 && result == 0) {
      other_ = std::make_unique<ProgramRun>(
          folder_,
          std::vector<std::string>{VellicorPath(VELLICOR_PROGRAM_PATH), "convert", "OTHER.TTF"});
      // The convert waits for the folder: the helper it waits through sleeps at the lock.
      EXPECT_GT(WaitForChildSleepingIn(other_->Pid(), SYS_flock), 0) << "the convert never waited";
      holding_ = true;
    }
    return result;
  }
  void UnlockFolder() override {
    if (holding_) waited_ = !other_->Finished();
    holding_ = false;
    FileSystemWrapper::UnlockFolder();
  }

 private:
  std::string folder_;
  std::unique_ptr<ProgramRun>& other_;
  bool& waited_;
  int locks_ = 0;
  bool holding_ = false;
};

TEST(ConvertCommandTest, AnInteractiveRunAndAConvertTakeTurnsInOneFolder) {
  std::unique_ptr<ProgramRun> other;
  bool waited = false;
  KeyScript keys;
  // The main menu, as the folder holds a question file already; then a new one.
  keys.Keys("1");
  NewFile(keys, "quiz");
  Enter(keys, {{"Q"}, {"a", "b"}, "1", {}});
  // Saved, converted; the question file kept; then the end.
  Review(keys, "y").Keys("c").Keys("n").Keys("e");
  SessionOptions options;
  options.keys = keys;
  options.files = {{"OTHER.TTF", kWorkedExampleFile}};
  std::string folder;
  // The folder's path is known only once the session has made it. The wrapper copies `folder` when
  // it is built, so this has to run before wrap_files.
  options.prepare = [&](TempDir& dir) { folder = dir.path(); };
  options.wrap_files = [&](FileSystem& real) -> std::unique_ptr<FileSystem> {
    return std::make_unique<ConvertDuringConversion>(real, folder, other, waited);
  };
  const SessionResult session = RunSession(std::move(options));
  EXPECT_EQ(session.status, 0) << session.Dump();
  ASSERT_NE(other, nullptr) << session.Dump();
  const ProgramResult converted = other->Wait();
  EXPECT_TRUE(waited) << "the convert did not wait for the session's turn";
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.out, "OTHER.TTF: converted to OTHER.TRV\n");
  EXPECT_TRUE(IsArchive(session.dir->Read("QUIZ.TRV")));
  EXPECT_TRUE(IsArchive(session.dir->Read("OTHER.TRV")));
  EXPECT_FALSE(session.dir->Exists("trivia.q&a"));
  EXPECT_TRUE(session.dir->Exists("quorbelt.dat"));
}

}  // namespace
}  // namespace vellicor::testing

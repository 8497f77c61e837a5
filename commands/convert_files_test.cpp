// vellicor convert, through the built program run as a process with the real archiver.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/commands_run.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// A game file as the archiver writes it: an archive.
bool IsArchive(const std::string& bytes) { return bytes.rfind("PK", 0) == 0; }

void LayArchiver(const TempDir& dir) {
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
}

const std::string kFaulty = FileText({"t>T", "b>A", "q>Q", "1>a", "2>b", "a>3", "c>"});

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
    const ProgramResult result = Vellicor(dir, {"convert", c.name});
    EXPECT_EQ(result.out, c.line);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kWorkedExampleFile);
    EXPECT_FALSE(dir.Exists("trivia.q&a"));
    EXPECT_FALSE(dir.Exists("zip.exe"));
  }
}

// Starts a convert of another file while the session holds the folder for its own
// conversion, and notes whether that run was still waiting when the session let go.
class ConvertDuringConversion : public FileSystemWrapper {
 public:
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
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

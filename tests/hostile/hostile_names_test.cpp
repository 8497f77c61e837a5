// Whole runs in a directory whose names are hostile: shell characters, wildcards, quotes,
// blanks, leading dashes, control characters and escape sequences, bytes that are no UTF-8,
// very long names, and symbolic links planted under the names the program works with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/codepage437.h"
#include "console/presenter.h"
#include "testing/entry_keys.h"
#include "testing/session.h"
#include "testing/temp_dir.h"
#include "testing/virtual_terminal.h"

namespace vellicor::testing {
namespace {

const std::vector<std::string> kHostileNames = {
    "$(touch PWNED).ttf",
    "`touch PWNED`.ttf",
    "a;touch PWNED.ttf",
    "a && touch PWNED.ttf",
    "a|b.ttf",
    ">out.ttf",
    "*.ttf",
    "?.ttf",
    "'single'.ttf",
    "\"double\".ttf",
    "two  blanks .ttf",
    "-rf.ttf",
    "--help.ttf",
    "\x1b[2J.ttf",
    "\x1b]0;title\x07.ttf",
    "\x01\x08\x7f.ttf",
    "line\nend.ttf",
    "\xff\xfe\xc3.ttf",
    std::string(200, 'L') + ".ttf",
};

// A small question file of its own for every name, so that any mix-up shows.
std::string ContentOf(const std::string& name) {
  return "t>" + std::to_string(name.size()) + "\r\nb>x\r\n";
}

std::string GameFileOf(const std::string& source) {
  return source.substr(0, source.size() - 3) + "TRV";
}

// The picker lists the names sorted on their byte codes.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return names;
}

// The archiver behind a script that first records the arguments it was given.
std::string RecordingArchiver() {
  return "#!/bin/sh\n'" + std::string(VELLICOR_ARGV_DUMP_PATH) + "' \"$@\"\nexec '" +
         ArchiverPath() + "' \"$@\"\n";
}

std::vector<std::string> RecordedArguments(const TempDir& dir) {
  std::vector<std::string> args;
  if (!dir.Exists("argv.out")) return args;
  const std::string bytes = dir.Read("argv.out");
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(bytes.substr(start, end - start));
  return args;
}

// What the terminal shows when the presenter draws `screen`: the model's glyphs, cell for
// cell, and no escape sequence but the presenter's own kinds.
void ExpectTerminalShowsTheModel(const Screen& screen) {
  Presenter presenter(PresenterOptions{});
  presenter.Resize(kRows, kColumns);
  const std::string bytes = presenter.Start() + presenter.Draw(screen, CursorShape::kHidden);
  static const std::regex kOwnSequence("\x1b\\[[0-9;?]*( ?[A-Za-z])");
  for (std::size_t at = bytes.find('\x1b'); at != std::string::npos;
       at = bytes.find('\x1b', at + 1)) {
    const std::string from = bytes.substr(at, 16);
    EXPECT_TRUE(std::regex_search(from, kOwnSequence, std::regex_constants::match_continuous))
        << "foreign escape sequence at byte " << at;
  }
  VirtualTerminal vt(kRows, kColumns);
  vt.Feed(bytes);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const char32_t want = Cp437ToUnicode(screen.At(row, column).ch);
      ASSERT_EQ(vt.GlyphAt(row, column), want == 0 ? U' ' : want)
          << "row " << row << " column " << column << "\n"
          << screen.Dump();
    }
  }
}

class HostileNamesTest : public ::testing::Test {
 protected:
  // A run with every hostile file in the directory and the recording archiver.
  SessionResult RunWithHostileFiles(const KeyScript& keys) {
    SessionOptions options;
    options.keys = keys;
    for (const auto& name : kHostileNames) options.files[name] = ContentOf(name);
    options.files["quorbelt.dat"] = RecordingArchiver();
    options.archiver = false;
    options.prepare = [](TempDir& dir) { chmod(dir.PathOf("quorbelt.dat").c_str(), 0755); };
    return RunSession(std::move(options));
  }

  void ExpectNoCommandRan(const SessionResult& result) {
    EXPECT_FALSE(result.dir->Exists("PWNED"));
    EXPECT_FALSE(std::filesystem::exists("PWNED")) << "in the test's working directory";
    EXPECT_FALSE(result.dir->Exists("out"));
  }
};

TEST_F(HostileNamesTest, ConvertingAnyOfThemTouchesOnlyThatFileAndItsGameFile) {
  const std::vector<std::string> listed = Sorted(kHostileNames);
  for (std::size_t slot = 1; slot <= listed.size(); ++slot) {
    const std::string& source = listed[slot - 1];
    const std::string game = GameFileOf(source);
    SCOPED_TRACE("slot " + std::to_string(slot) + ", " + std::to_string(source.size()) + " bytes");
    // Main menu 2, convert, the slot; the game file is made; delete the source; exit.
    KeyScript keys;
    keys.Keys("21").Line(std::to_string(slot)).Keys("y").Keys("e");
    const SessionResult result = RunWithHostileFiles(keys);
    ASSERT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u) << result.Dump();
    ExpectNoCommandRan(result);

    // The archiver was run once, with the game file's name as one argument (behind "./"
    // when it starts with a dash, so that no program takes it for an option).
    const std::string game_argument = game[0] == '-' ? "./" + game : game;
    EXPECT_EQ(RecordedArguments(*result.dir),
              (std::vector<std::string>{"-ex", game_argument, "trivia.q&a"}));
    EXPECT_TRUE(result.dir->Exists(game));

    // Exactly the chosen file is gone; every other one is there with its own content.
    EXPECT_FALSE(result.dir->Exists(source));
    // The recording program's own files beside the game file.
    std::set<std::string> expected = {"quorbelt.dat", "argv.out", "stdin.out",
                                      "stdout.out",   "end.out",  game};
    for (const auto& name : kHostileNames) {
      if (name == source) continue;
      expected.insert(name);
      EXPECT_EQ(result.dir->Read(name), ContentOf(name));
    }
    const std::vector<std::string> names = result.dir->Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);

    for (const Screen& shown : result.wait_screens) ExpectTerminalShowsTheModel(shown);
  }
}

TEST_F(HostileNamesTest, AddingToAnyOfThemAppendsToThatFileOnly) {
  const std::vector<std::string> listed = Sorted(kHostileNames);
  const TypedQuestion question = {{"Q"}, {"a", "b"}, "2", {}};
  for (std::size_t slot = 1; slot <= listed.size(); ++slot) {
    const std::string& target = listed[slot - 1];
    SCOPED_TRACE("slot " + std::to_string(slot));
    KeyScript keys;
    keys.Keys("22").Line(std::to_string(slot));
    Enter(keys, question);
    Review(keys, "y").Keys("e");
    const SessionResult result = RunWithHostileFiles(keys);
    ASSERT_EQ(result.status, 0) << result.Dump();
    ExpectNoCommandRan(result);
    for (const auto& name : kHostileNames) {
      const std::string record = name == target ? "q>Q\r\n1>a\r\n2>b\r\na>2\r\nc>\r\n" : "";
      EXPECT_EQ(result.dir->Read(name), ContentOf(name) + record);
    }
    EXPECT_EQ(result.dir->Names().size(), kHostileNames.size() + 1);
    for (const Screen& shown : result.wait_screens) ExpectTerminalShowsTheModel(shown);
  }
}

// Symbolic links under the names the program creates, renames, deletes or runs: nothing is
// written through them, and what they point at stays as it was.
TEST(PlantedLinksTest, NothingIsWrittenThroughALink) {
  struct Case {
    const char* what;
    std::string link;    // planted in the run's directory, pointing outside
    bool keep_archiver;  // quorbelt.dat present
    std::string keys;    // from the main menu on (QUIZ.TTF is saved)
    int status;
    bool game_file;  // QUIZ.TRV made
  };
  const Case kCases[] = {
      {"transfer file", "trivia.q&a", true, "211{Enter}ne", 0, true},
      {"game file", "QUIZ.TRV", true, "211{Enter}ne", 0, true},
      {"working name of the archiver, conversion", "zip.exe", true, "211{Enter}", 255, false},
      {"working name of the archiver, clean-up", "zip.exe", false, "", 0, false},
      {"file deleted at the end", "trivia.tmp", true, "{Esc}y", 0, false},
      {"archiver data file", "quorbelt.dat", false, "", 0, false},
      // Refused at once as a name taken: another name is asked for.
      {"question file of a new name", "NEW.TTF", true, "1new{Enter}x", 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir outside;
    const std::string secret = "must stay as it is\n";
    outside.Write("target", secret);
    chmod(outside.PathOf("target").c_str(), 0755);
    const std::string target = outside.PathOf("target");

    SessionOptions options;
    options.files["QUIZ.TTF"] = "t>T\r\nb>A\r\n";
    options.archiver = c.keep_archiver;
    options.prepare = [&](TempDir& dir) {
      ASSERT_EQ(symlink(target.c_str(), dir.PathOf(c.link).c_str()), 0);
    };
    options.keys.Keys(c.keys);
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, c.status) << result.Dump();
    EXPECT_EQ(outside.Read("target"), secret);
    EXPECT_EQ(outside.Names(), std::vector<std::string>{"target"});
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>T\r\nb>A\r\n");
    struct stat st;
    ASSERT_EQ(lstat(result.dir->PathOf("QUIZ.TRV").c_str(), &st) == 0 && S_ISREG(st.st_mode),
              c.game_file)
        << result.Dump();
    // The data file is never lost, and never replaced by the link.
    const bool stored = lstat(result.dir->PathOf("quorbelt.dat").c_str(), &st) == 0;
    EXPECT_EQ(stored && S_ISREG(st.st_mode), c.keep_archiver);
  }
}

// Named pipes under the same names: nothing waits on them for ever, none is taken for a file.
TEST(PlantedPipesTest, NoRunHangsOnAPipe) {
  struct Case {
    std::string pipe;
    std::string keys;  // from the main menu on (QUIZ.TTF is saved)
    int status;
    bool game_file;
  };
  const Case kCases[] = {
      // Not a game file, so not asked about; the archiver will not write over it.
      {"QUIZ.TRV", "211{Enter}", 0, false},  {"trivia.q&a", "211{Enter}ne", 0, true},
      {"zip.exe", "211{Enter}", 255, false}, {"trivia.tmp", "{Esc}y", 0, false},
      {"NEW.TTF", "1new{Enter}x", 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pipe);
    SessionOptions options;
    options.files["QUIZ.TTF"] = "t>T\r\nb>A\r\n";
    options.prepare = [&](TempDir& dir) { ASSERT_EQ(mkfifo(dir.PathOf(c.pipe).c_str(), 0600), 0); };
    options.keys.Keys(c.keys);
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, c.status) << result.Dump();
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>T\r\nb>A\r\n");
    struct stat st;
    EXPECT_EQ(lstat(result.dir->PathOf("QUIZ.TRV").c_str(), &st) == 0 && S_ISREG(st.st_mode),
              c.game_file);
    EXPECT_TRUE(result.dir->Exists("quorbelt.dat"));
  }
}

}  // namespace
}  // namespace vellicor::testing

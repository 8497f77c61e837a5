/*
 * Checks start-up, the scan for saved files, the menus, the exit question and the clean-up at the
 * end. The tests either play a whole session with RunSession, then read the recorded screens and
 * the folder left behind, or call StartUp or ScanSavedFiles directly on a Console over a
 * FakeTerminal and a temporary folder. The direct calls reach what a session does not stop at,
 * such as the slots of the list. A session whose keys run out ends with status 0 just as an
 * orderly exit does, so the screens have to tell the two apart.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "console/console.h"
#include "dialogue/screens.h"
#include "testing/fake_terminal.h"
#include "testing/session.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::KeyScript;
using testing::RowOf;
using testing::RunSession;
using testing::SessionOptions;
using testing::SessionResult;

constexpr const char* kTitle = "                    Vellicor     By Ardenvale";
constexpr const char* kChecking = " checking directory for question and answer files please wait";
constexpr const char* kMenuLine1 = " 1 = create a new question and answer file";
constexpr const char* kMenuLine2 = " 2 = add to or convert an existing question and answer file";
constexpr const char* kChoose = " press the number of your choice";
constexpr const char* kExitQuestion = " do you realy want to exit the program Y or N";

// One saved file makes the start go to the main menu; with none it would go to the new-file
// screen, and the keys would be answered there.
SessionOptions WithQuizFile(KeyScript keys) {
  SessionOptions options;
  options.files = {{"QUIZ.TTF", "t>q\r\nb>a\r\n"}};
  options.keys = std::move(keys);
  return options;
}

// Row 25 is not looked at, so a test that cares about the exit question checks that row itself.
bool ShowsMainMenu(const Screen& screen) {
  return RowOf(screen, 3) == kMenuLine1 && RowOf(screen, 4) == kMenuLine2 &&
         RowOf(screen, 6) == kChoose;
}

bool AllBlank(const Screen& screen) {
  for (int r = 1; r <= kRows; ++r) {
    if (!RowOf(screen, r).empty()) return false;
  }
  return true;
}

TEST(ArchiverMissing, ShowsSevenLinesCleansUpAndLeavesCursorOnRow11) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> after;
  };
  // With the archiver under neither of its names the clean-up has nothing to rename back, and it
  // must still end without an error. A left trivia.tmp is deleted, so both cases leave an empty
  // folder.
  const Case cases[] = {
      {"nothing left over", {}, {}},
      {"temporary file left over", {{"trivia.tmp", "x"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.archiver = false;
    options.files = c.files;
    SessionResult result = RunSession(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.Row(1), kTitle) << result.Dump();
    EXPECT_EQ(result.Row(2), "");
    EXPECT_EQ(result.Row(3), " sorry but I could not find the quorbelt.dat file");
    EXPECT_EQ(result.Row(4), " this program can not convert your file");
    EXPECT_EQ(result.Row(5), " to be usable with the trivia game without it");
    EXPECT_EQ(result.Row(6),
              " you may want to down-load a new copy of the trivia.zip file from my web page");
    EXPECT_EQ(result.Row(7), " at https://example.org/quiz");
    EXPECT_EQ(result.Row(8), " write me at quiz@example.org");
    EXPECT_EQ(result.Row(9), " my phone number is 555-0199");
    EXPECT_EQ(result.Row(10), "");
    EXPECT_EQ(result.screen.CursorRow(), 11);
    EXPECT_EQ(result.screen.CursorColumn(), 1);
    EXPECT_TRUE(result.wait_screens.empty()) << "no key is asked for";
    EXPECT_EQ(result.dir->Names(), c.after);
  }
}

// The archiver under its working name alone is what a run that died while converting leaves:
// it gets its stored name back, and the start goes on to the menu.
TEST(StartUp, ADeadRunsArchiverUnderItsWorkingNameGetsItsNameBackFirst) {
  SessionOptions options = WithQuizFile(KeyScript().Keys("{Esc}y"));
  options.archiver = false;
  // The content is read back under the stored name at the end, which shows that this very file was
  // renamed and not replaced by another.
  options.files["zip.exe"] = "archiver";
  options.files["trivia.q&a"] = "t>q\r\nb>a\r\n";
  SessionResult result = RunSession(options);
  EXPECT_EQ(result.status, 0);
  ASSERT_FALSE(result.wait_screens.empty()) << result.Dump();
  EXPECT_TRUE(ShowsMainMenu(result.wait_screens.front())) << result.wait_screens.front().Dump();
  // The transfer file waits for the next conversion's copy, which replaces it.
  EXPECT_EQ(result.dir->Names(),
            (std::vector<std::string>{"QUIZ.TTF", "quorbelt.dat", "trivia.q&a"}));
  EXPECT_EQ(result.dir->Read("quorbelt.dat"), "archiver");
}

#ifndef _WIN32
// A link under the data file's name that leads to no archiver is a missing archiver.
TEST(ArchiverMissing, AnUnusableLinkIsAMissingDataFile) {
  struct Case {
    const char* what;
    const char* target;
  };
  // A lookup of the name alone would find each of these links, so the check has to follow the link
  // and arrive at a file.
  const Case kCases[] = {
      {"link to itself", "quorbelt.dat"},
      {"link to nothing", "gone.dat"},
      {"link to a folder", "."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.archiver = false;
    options.prepare = [&](testing::TempDir& dir) {
      // A failed ASSERT leaves only this lambda and not the test, so the session would still run
      // after it.
      ASSERT_EQ(::symlink(c.target, dir.PathOf("quorbelt.dat").c_str()), 0);
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.Row(3), " sorry but I could not find the quorbelt.dat file") << result.Dump();
    EXPECT_EQ(result.Row(9), " my phone number is 555-0199");
    EXPECT_EQ(result.screen.CursorRow(), 11);
  }
}
#endif

TEST(StartUp, WithoutSavedFilesGoesStraightToTheNewFileScreen) {
  SessionOptions options;
  options.keys.Keys("{Esc}y");
  SessionResult result = RunSession(options);
  ASSERT_FALSE(result.wait_screens.empty()) << result.Dump();
  const Screen& first = result.wait_screens.front();
  EXPECT_EQ(RowOf(first, 1), kTitle) << first.Dump();
  EXPECT_FALSE(ShowsMainMenu(first)) << first.Dump();
  EXPECT_EQ(RowOf(first, 3), " Enter a file name for the trivia file with no extension")
      << first.Dump();
}

TEST(StartUp, ShowsTitleCheckingLineThenMainMenu) {
  SessionResult result = RunSession(WithQuizFile(KeyScript().Keys("{Esc}y")));
  ASSERT_FALSE(result.wait_screens.empty());
  const Screen& menu = result.wait_screens.front();
  EXPECT_EQ(RowOf(menu, 1), kTitle) << menu.Dump();
  EXPECT_TRUE(ShowsMainMenu(menu)) << menu.Dump();
  EXPECT_EQ(menu.CursorRow(), 6);
  // The prompt on row 6 is 32 characters long, so the cursor waits right behind it in column 33.
  EXPECT_EQ(menu.CursorColumn(), 33);
}

TEST(StartUp, TheCheckingLineIsShownBeforeTheScan) {
  SessionResult result = RunSession(WithQuizFile(KeyScript().Keys("{Esc}y")));
  // No key is awaited while the line stands, so it is in none of the wait screens. The search goes
  // through the frames sent to the terminal instead, and a single frame must hold both the title
  // and the line.
  bool shown = false;
  for (const Screen& s : result.presented) {
    shown = shown || (RowOf(s, 1) == kTitle && RowOf(s, 3) == kChecking);
  }
  EXPECT_TRUE(shown) << "the line must reach the terminal, not only the model";
}

TEST(StartUp, WritesTheCheckingLineOnRow3AfterTheTitle) {
  // Start-up alone, so the line can be seen before the next screen blanks the body.
  SessionOptions options;
  testing::FakeTerminal terminal(options.keys.strokes());
  testing::TempDir dir;
  // An empty file is enough, as start-up looks for the archiver without running it. With no
  // question file in the folder the next screen is NewFileEntry, which is compared here but not
  // called.
  dir.Write("quorbelt.dat", "");
  DirectoryFileSystem files(dir.path());
  Console console(terminal, files);
  RunState state;
  Settings settings = testing::TestSettings();
  vellicor::Dialogue dialogue{console, state, settings};
  Next next = StartUp(dialogue);
  EXPECT_EQ(next.screen, &NewFileEntry);
  EXPECT_EQ(RowOf(console.screen(), 1), kTitle);
  EXPECT_EQ(RowOf(console.screen(), 3), kChecking);
  EXPECT_EQ(console.screen().CursorRow(), 4);
}

// The saved-file list that the scan builds in the directory.
RunState ScanIn(const testing::TempDir& dir) {
  // Only the scan runs, so the folder needs no archiver data file. The returned state owns its
  // names and stays valid after the console and the file system are gone.
  testing::FakeTerminal terminal;
  DirectoryFileSystem files(dir.path());
  Console console(terminal, files);
  RunState state;
  const Settings settings = testing::TestSettings();
  vellicor::Dialogue dialogue{console, state, settings};
  ScanSavedFiles(dialogue);
  return state;
}

TEST(ScanSavedFiles, SortsOnCharacterCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> sorted;
  };
  // Digits compare as characters: 10.TTF comes before 9.TTF because the code of 1 is 49 and that
  // of 9 is 57. The dot, 46, is below every letter, which puts A.TTF before AB.TTF. The byte e9 is
  // 233 and sorts last; as a signed character it would be -23 and sort first. Endings are taken in
  // either case, while notes.txt is left out.
  const Case cases[] = {
      {"none", {}, {}},
      {"one", {"QUIZ.TTF"}, {"QUIZ.TTF"}},
      {"prefix first, no numeric order",
       {"B.TTF", "A.TTF", "AB.TTF", "9.TTF", "10.TTF"},
       {"10.TTF", "9.TTF", "A.TTF", "AB.TTF", "B.TTF"}},
      {"case of the stored names kept, compared on codes",
       {"b.ttf", "C.TTF", "a.Ttf", "notes.txt"},
       {"C.TTF", "a.Ttf", "b.ttf"}},
      {"a byte above 127 after every letter",
       {"\xe9t\xe9.ttf", "ZED.TTF", "\x7f.ttf", "z.ttf"},
       {"ZED.TTF", "z.ttf", "\x7f.ttf", "\xe9t\xe9.ttf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    for (const auto& f : c.files) dir.Write(f, "");
    const RunState state = ScanIn(dir);
    ASSERT_EQ(state.saved_file_count, static_cast<float>(c.sorted.size()));
    // Slot 0 holds no name, so entry i of the sorted names stands in slot i + 1. The slot after
    // the last name must be empty.
    for (std::size_t i = 0; i < c.sorted.size(); ++i)
      EXPECT_EQ(state.saved_files[i + 1], c.sorted[i]);
    EXPECT_EQ(state.saved_files[c.sorted.size() + 1], "");
  }
}

TEST(ScanSavedFiles, AFullListHoldsTheFirst118NamesWhateverTheFolderOrder) {
  // Laid in an order of their own, so that no directory order gives the names sorted.
  std::vector<std::string> all;
  all.reserve(130);
  for (int i = 0; i < 130; ++i) {
    // Starting at 1000 gives every number four digits, so byte order equals number order.
    const std::string number = std::to_string(1000 + i);
    all.push_back("F" + number + ".TTF");
  }
  testing::TempDir dir;
  // 47 and 130 have no common factor, so each of the 130 names is written exactly once.
  for (int i = 0; i < 130; ++i) dir.Write(all[static_cast<std::size_t>(i * 47 % 130)], "");
  const RunState state = ScanIn(dir);
  ASSERT_EQ(state.saved_file_count, 118);
  // The kept names are F1000 to F1117. F1127 is written as the twelfth file, so a scan that simply
  // kept the first names it met could hold it in place of a lower one.
  for (int i = 1; i <= 118; ++i) EXPECT_EQ(state.saved_files[i], all[i - 1]);
  EXPECT_EQ(state.saved_files[119], "");
}

TEST(Menus, KeysTheyDoNotTakeRedrawThem) {
  // Every key but the last is one the menu does not take; each wait must show the menu.
  SessionResult result = RunSession(WithQuizFile(KeyScript().Keys("x{Enter}{F1}3{Esc}n0{Esc}y")));
  EXPECT_EQ(result.status, 0);
  // One wait for each key: x, Enter, F1, 3 and Esc are waits 0 to 4 at the menu, n answers the
  // question at wait 5, 0 and Esc are waits 6 and 7, and y answers the question at wait 8.
  ASSERT_EQ(result.wait_screens.size(), 9u) << result.Dump();
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 7u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ShowsMainMenu(result.wait_screens[i])) << result.wait_screens[i].Dump();
    EXPECT_EQ(RowOf(result.wait_screens[i], 25), "");
  }
  EXPECT_EQ(RowOf(result.wait_screens[5], 25), kExitQuestion);
}

TEST(Menus, KeyTwoLeadsToTheExistingFileMenuWhichRedrawsOnOtherKeys) {
  SessionResult result = RunSession(WithQuizFile(KeyScript().Keys("2x{Esc}n9{Esc}y")));
  ASSERT_EQ(result.wait_screens.size(), 7u) << result.Dump();
  // Wait 0 is the main menu and waits 3 and 6 show the exit question. Declining at wait 3 leads
  // back to this menu and not to the main one, which wait 4 shows.
  for (std::size_t i : {1u, 2u, 4u, 5u}) {
    SCOPED_TRACE(i);
    const Screen& s = result.wait_screens[i];
    EXPECT_EQ(RowOf(s, 3), " 1 = convert a question and answer file") << s.Dump();
    EXPECT_EQ(RowOf(s, 4), " 2 =  add to an existing question and answer file");
    EXPECT_EQ(RowOf(s, 6), kChoose);
  }
}

TEST(ExitQuestion, AnswersAsTheyShould) {
  struct Case {
    const char* keys;
    int question_writes;  // waits that show the exit question
    bool ended;
  };
  // The answers y and n count in either case; x or another Esc has the question written again. So
  // {Esc}x{Esc}N shows it three times: after the first Esc, after x and after the second Esc.
  const Case cases[] = {
      {"{Esc}n", 1, false}, {"{Esc}{Esc}n", 2, false}, {"{Esc}x{Esc}N", 3, false},
      {"{Esc}y", 1, true},  {"{Esc}xY", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionResult result = RunSession(WithQuizFile(KeyScript().Keys(c.keys)));
    EXPECT_EQ(result.status, 0);
    int shown = 0;
    for (const Screen& s : result.wait_screens) shown += RowOf(s, 25) == kExitQuestion;
    EXPECT_EQ(shown, c.question_writes);
    if (c.ended) {
      EXPECT_TRUE(AllBlank(result.screen)) << result.Dump();
      EXPECT_EQ(result.screen.CursorRow(), 1);
      EXPECT_EQ(result.screen.CursorColumn(), 1);
    } else {
      // Declined: the menu is written again and waits, row 25 blank.
      ASSERT_GE(result.wait_screens.size(), 2u);
      // The keys have run out by now, so the last wait is the menu as drawn after the refusal.
      const Screen& after = result.wait_screens.back();
      EXPECT_TRUE(ShowsMainMenu(after)) << after.Dump();
      EXPECT_EQ(RowOf(after, 25), "");
    }
  }
}

TEST(Exit, CleansUpWorkingNameAndTemporaryFile) {
  SessionOptions options = WithQuizFile(KeyScript().Keys("{Esc}y"));
  options.prepare = [](testing::TempDir& dir) {
    // With both names present start-up leaves zip.exe alone, since it puts back only an archiver
    // that stands under its working name alone. The clean-up at the exit then tries the rename,
    // and the run ends with an error report and status 255 instead of 0.
    std::rename(dir.PathOf("quorbelt.dat").c_str(), dir.PathOf("zip.exe").c_str());
    dir.Write("quorbelt.dat", "");  // start-up needs it; then the rename back must fail
  };
  SessionResult clash = RunSession(options);
  EXPECT_EQ(clash.status, 255) << "the clean-up's rename meets an existing quorbelt.dat";
  EXPECT_NE(clash.Dump().find("File already exists in line No line number in module QUORBELT"),
            std::string::npos)
      << clash.Dump();
  // The failed rename must not lose the file that it was to move.
  EXPECT_TRUE(clash.dir->Exists("zip.exe"));

  SessionOptions tidy = WithQuizFile(KeyScript().Keys("{Esc}y"));
  tidy.files["trivia.tmp"] = "left over";
  SessionResult result = RunSession(tidy);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.dir->Exists("trivia.tmp"));
  EXPECT_TRUE(result.dir->Exists("quorbelt.dat"));
  EXPECT_TRUE(result.dir->Exists("QUIZ.TTF"));
}

TEST(ColourCapture, TakesOverTheColoursOfTheFirstCell) {
  struct Case {
    int attribute;
    bool readable;
    int expected;  // attribute the program writes in
  };
  // The foreground is the low four bits plus 16 when bit 128 is set, and the background is the
  // three bits between: 135 gives 23 and 0, 240 gives 16 and 7. Set as colours and written again,
  // they must form the attribute they came from.
  const Case cases[] = {
      {7, true, 7},     {31, true, 31}, {135, true, 135}, {240, true, 240},
      {255, true, 255}, {31, false, 7},  // no read-back: the console's own colours, silently
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    SessionOptions options = WithQuizFile(KeyScript().Keys("{Esc}y"));
    options.initial_attribute = static_cast<std::uint8_t>(c.attribute);
    options.readable_attributes = c.readable;
    SessionResult result = RunSession(options);
    ASSERT_FALSE(result.wait_screens.empty());
    EXPECT_EQ(RowOf(result.wait_screens.front(), 1), kTitle);
    // The exit clears the screen in the colours in effect.
    for (int r = 1; r <= kRows; ++r) {
      for (int col = 1; col <= kColumns; ++col) {
        // ASSERT stops the test at the first wrong cell, so one wrong colour is not reported for
        // the whole screen.
        ASSERT_EQ(result.screen.At(r, col).attr, c.expected) << r << "," << col;
      }
    }
  }
}

}  // namespace
}  // namespace vellicor

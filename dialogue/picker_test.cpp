/*
 * Plays whole sessions with scripted keys over a folder of question files and checks what the
 * picker shows and which file it hands on. A test gives file names, the existing-file menu key and
 * the typed answers, and the helpers turn these into a run and its result. The result holds a
 * screen for each wait for input, so the picker's successive drawings are read by index from
 * kPickerWait on. A script that runs out ends the run at the next wait, whose screen is still
 * recorded, so a test can stop at the picker without answering.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/entry_keys.h"
#include "testing/session.h"
#include "testing/unshown_names.h"

namespace vellicor::testing {
namespace {

// Start-up writes the title from column 20 and the text itself begins with a blank, so 20 blanks
// stand before the first letter.
constexpr const char* kTitle = "                    Vellicor     By Ardenvale";
const std::string kAsk = " Please enter the number of the saved question and answer file to";
const std::string kHeader = "t>T\r\nb>A\r\n";

// Waits of a run into the picker: main menu, existing-file menu, then the picker.
constexpr std::size_t kPickerWait = 2;

std::map<std::string, std::string> Files(const std::vector<std::string>& names) {
  std::map<std::string, std::string> files;
  for (const auto& name : names) files[name] = kHeader;
  return files;
}

// F001.TTF, F002.TTF, ...: the start-up sort keeps them in number order.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) {
    char name[16];
    // Leading zeros make byte order and number order agree: F002 sorts before F010, whereas F10
    // would sort before F2.
    std::snprintf(name, sizeof name, "F%03d.TTF", k);
    names.emplace_back(name);
  }
  return names;
}

// Main menu key 2, then the existing-file menu key for the mode, then one line per answer.
KeyScript ToPicker(int mode, const std::vector<std::string>& answers) {
  KeyScript keys;
  keys.Keys("2").Keys(std::to_string(mode));
  for (const auto& answer : answers) keys.Line(answer);
  return keys;
}

SessionResult RunWith(const std::vector<std::string>& names, const KeyScript& keys) {
  SessionOptions options;
  options.keys = keys;
  options.files = Files(names);
  return RunSession(std::move(options));
}

SessionResult Pick(const std::vector<std::string>& names, int mode,
                   const std::vector<std::string>& answers) {
  return RunWith(names, ToPicker(mode, answers));
}

// Gives a blank screen when the run had fewer waits, so that a run that ended early fails the
// caller's comparison instead of reading past the vector. The reference points into the result,
// which the caller must keep in a variable.
const Screen& WaitScreen(const SessionResult& result, std::size_t wait) {
  static const Screen kNone;
  return wait < result.wait_screens.size() ? result.wait_screens[wait] : kNone;
}

// The entry text of number k with the name shown, at its grid place from the page start.
void ExpectEntry(const Screen& screen, int place, int k, const std::string& base) {
  // Places count from 0 and run across, five to a row and 15 columns apart: place 12 gives row 7,
  // column 31.
  const int row = 5 + place / 5;
  const int column = 1 + 15 * (place % 5);
  const std::string number = std::to_string(k);
  const std::string entry = " " + number + " = " + base;
  SCOPED_TRACE("entry " + std::to_string(k));
  EXPECT_EQ(screen.RowText(row).substr(column - 1, entry.size()), entry) << screen.Dump();
}

// The picker's frame; row 4 is blank unless the list has more than one page.
bool ShowsPicker(const Screen& screen, const std::string& mode_text,
                 const std::string& page_line = "") {
  // The list heading is written to row 3 first, so this also checks that the request has replaced
  // it. A false result does not tell which part failed; callers print the screen for that.
  return RowOf(screen, 1) == kTitle && RowOf(screen, 2).empty() &&
         RowOf(screen, 3) == kAsk + mode_text && RowOf(screen, 4) == page_line &&
         screen.CursorRow() == 3 && screen.CursorColumn() == 75;
}

// Enter on the last page turns back to the first.
std::string PageLine(int page, int pages) {
  return " page " + std::to_string(page) + " of " + std::to_string(pages) +
         (page < pages ? ", press enter for the next page" : ", press enter for the first page");
}

TEST(SavedFilePickerTest, ListsTheSavedFilesInAGridOfFiveAColumn) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> shown;
    int last_row;
  };
  std::vector<std::string> hundred_five;
  for (const auto& name : Numbered(105)) hundred_five.push_back(name.substr(0, 4));
  // The grid has 21 rows of 5, so 105 names fill it to the last entry and still make one page:
  // (105 + 104) / 105 is 1, and row 4 stays blank.
  const Case kCases[] = {
      {"one file", {"QUIZ.TTF"}, {"QUIZ"}, 5},
      {"three files, sorted", {"B.TTF", "AB.TTF", "A.TTF"}, {"A", "AB", "B"}, 5},
      {"six files",
       {"A.TTF", "B.TTF", "C.TTF", "D.TTF", "E.TTF", "F.TTF"},
       {"A", "B", "C", "D", "E", "F"},
       6},
      {"105 files fill rows 5 to 25", Numbered(105), hundred_five, 25},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const SessionResult result = Pick(c.files, 2, {});
    const Screen& picker = WaitScreen(result, kPickerWait);
    ASSERT_TRUE(ShowsPicker(picker, " add to")) << picker.Dump();
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      ExpectEntry(picker, static_cast<int>(i), static_cast<int>(i) + 1, c.shown[i]);
    }
    for (int r = c.last_row + 1; r <= kRows; ++r) EXPECT_EQ(RowOf(picker, r), "") << r;
    // Text that reached column 80 of row 25 would scroll the screen, which the full grid comes
    // closest to.
    EXPECT_EQ(picker.ScrollCount(), 0);
  }
}

TEST(SavedFilePickerTest, PlacesSixFilesAtTheirColumns) {
  const SessionResult result = Pick({"A.TTF", "B.TTF", "C.TTF", "D.TTF", "E.TTF", "F.TTF"}, 1, {});
  const Screen& picker = WaitScreen(result, kPickerWait);
  ASSERT_TRUE(ShowsPicker(picker, " convert")) << picker.Dump();
  EXPECT_EQ(RowOf(picker, 5), " 1 = A          2 = B          3 = C          4 = D          5 = E");
  EXPECT_EQ(RowOf(picker, 6), " 6 = F");
  const SessionResult last = Pick(Numbered(105), 1, {});
  EXPECT_EQ(RowOf(WaitScreen(last, kPickerWait), 25).substr(60), " 105 = F105");
}

TEST(SavedFilePickerTest, AnswersOutOfRangeDrawThePickerAgain) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::string answer;
  };
  const std::vector<std::string> three = {"A.TTF", "AB.TTF", "B.TTF"};
  // The bounds are tested on the value as typed, before rounding: 3.01 and 0.99 are refused
  // although they would round to 3 and 1. 1e39 is beyond the range of a float and counts as 0.
  const Case kCases[] = {
      {"empty line", three, ""},
      {"zero", three, "0"},
      {"no number", three, "abc"},
      {"above the count", three, "4"},
      {"just above the count", three, "3.01"},
      {"below one", three, "0.99"},
      {"negative", three, "-2"},
      {"too large to hold", three, "1e39"},
      {"1.4 with one file", {"A.TTF"}, "1.4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const SessionResult result = Pick(c.files, 1, {c.answer});
    EXPECT_EQ(result.status, 0) << result.Dump();
    ASSERT_EQ(result.wait_screens.size(), kPickerWait + 2) << result.Dump();
    const Screen& again = WaitScreen(result, kPickerWait + 1);
    // With a single page the redraw turns to the same page, and the whole screen must match, so
    // nothing of the refused answer may remain on it.
    EXPECT_EQ(again.Dump(), WaitScreen(result, kPickerWait).Dump());
  }
}

TEST(SavedFilePickerTest, ANumberInRangeChoosesItsFileRoundingHalfToEven) {
  struct Case {
    std::string answer;
    std::string chosen;
  };
  // The numbers follow the sorted list A.TTF, AB.TTF, B.TTF, not the order in which the files were
  // given. Halves go to the even number, so 1.5 and 2.5 both choose 2, while 2.9 gives 3. Text
  // after the number is ignored, as in 2x, and &H2 is read as hexadecimal.
  const Case kCases[] = {
      {"2", "AB.TTF"},   {"1", "A.TTF"},    {"3", "B.TTF"},   {"2.5", "AB.TTF"},
      {"1.5", "AB.TTF"}, {"1.4", "A.TTF"},  {" 3", "B.TTF"},  {"2x", "AB.TTF"},
      {"2.9", "B.TTF"},  {"&H2", "AB.TTF"}, {"1e0", "A.TTF"}, {"+1", "A.TTF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    const SessionResult result = Pick({"B.TTF", "AB.TTF", "A.TTF"}, 1, {c.answer});
    const Screen& next = WaitScreen(result, kPickerWait + 1);
    EXPECT_EQ(RowOf(next, 1), kTitle) << next.Dump();
    EXPECT_EQ(RowOf(next, 2), "");
    EXPECT_EQ(RowOf(next, 3), " the " + c.chosen + " file is being converted") << next.Dump();
    EXPECT_EQ(RowOf(next, 4), "");
  }
}

TEST(SavedFilePickerTest, AddToHandsTheChosenFileToQuestionEntry) {
  // The empty answer has the picker drawn once more; 2.5 then rounds to 2, which is AB.TTF.
  KeyScript keys = ToPicker(2, {"", "2.5"});
  Enter(keys, TypedQuestion{{"Which?"}, {"this", "that"}, "2", {}});
  Review(keys, "y").Keys("e");
  const SessionResult result = RunWith({"A.TTF", "AB.TTF", "B.TTF"}, keys);
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.strokes_left, 0u);
  // The empty line drew the picker again; then the entry began at the bottom.
  EXPECT_TRUE(ShowsPicker(WaitScreen(result, kPickerWait + 1), " add to"));
  const Screen& entry = WaitScreen(result, kPickerWait + 2);
  EXPECT_EQ(RowOf(entry, 21), " Enter a question no more than 78 characters per line please")
      << entry.Dump();
  // The question goes after the lines the file already had. The empty last part of the
  // TypedQuestion gives a c> line with nothing after it.
  EXPECT_EQ(result.dir->Read("AB.TTF"), kHeader + "q>Which?\r\n1>this\r\n2>that\r\na>2\r\nc>\r\n");
  EXPECT_EQ(result.dir->Read("A.TTF"), kHeader);
  EXPECT_EQ(result.dir->Read("B.TTF"), kHeader);
}

TEST(SavedFilePickerTest, MoreFilesThanTheGridHoldsArePagedOnEachRedraw) {
  // Each empty answer turns one page, so the waits from kPickerWait on show pages 1, 2, 1, 2 and
  // then the conversion.
  const SessionResult result = Pick(Numbered(118), 1, {"", "", "", "118"});
  const auto names = Numbered(118);
  const Screen& first = WaitScreen(result, kPickerWait);
  ASSERT_TRUE(ShowsPicker(first, " convert", PageLine(1, 2))) << first.Dump();
  for (int k = 1; k <= 105; ++k) ExpectEntry(first, k - 1, k, names[k - 1].substr(0, 4));

  const Screen& second = WaitScreen(result, kPickerWait + 1);
  ASSERT_TRUE(ShowsPicker(second, " convert", PageLine(2, 2))) << second.Dump();
  for (int k = 106; k <= 118; ++k) ExpectEntry(second, k - 106, k, names[k - 1].substr(0, 4));
  EXPECT_EQ(RowOf(second, 7), " 116 = F116     117 = F117     118 = F118");
  for (int r = 8; r <= kRows; ++r) EXPECT_EQ(RowOf(second, r), "") << r;

  // The pages turn round to the first again, and any number of the whole list is taken.
  EXPECT_EQ(WaitScreen(result, kPickerWait + 2).Dump(), first.Dump());
  EXPECT_EQ(WaitScreen(result, kPickerWait + 3).Dump(), second.Dump());
  EXPECT_EQ(RowOf(WaitScreen(result, kPickerWait + 4), 3), " the F118.TTF file is being converted");
  for (const auto& screen : result.wait_screens) EXPECT_EQ(screen.ScrollCount(), 0);

  // Number 110 stands on page 2 but is taken on page 1, since the range check uses the whole list
  // and not the page shown.
  const SessionResult early = Pick(Numbered(118), 1, {"110"});
  EXPECT_EQ(RowOf(WaitScreen(early, kPickerWait + 1), 3), " the F110.TTF file is being converted");
}

// The last page says how many files are not listed and why; the first page does not.
TEST(SavedFilePickerTest, AFolderOfMoreThan118ListsTheFirst118ByNameAndSaysSo) {
  struct Case {
    int files;
    std::string unlisted;  // row 9 of the last page
  };
  // The list keeps 118 names, so 119 files leave 1 out and 130 leave 12. The 13 entries of page 2
  // end on row 7, and after a blank row the count stands on row 9.
  const Case kCases[] = {
      {119, " 1 more question and answer file is in this directory but not listed"},
      {130, " 12 more question and answer files are in this directory but not listed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.files);
    // Laid in an order of their own, so that no directory order gives the names sorted.
    const auto names = Numbered(c.files);
    SessionOptions options;
    options.keys = ToPicker(2, {"", ""});
    options.prepare = [&](TempDir& dir) {
      for (int i = 0; i < c.files; ++i) {
        // 47 shares no factor with 119 or 130, so the index meets each name exactly once. Writing
        // the files here keeps this order; the map that Files builds would sort them.
        dir.Write(names[static_cast<std::size_t>(i * 47 % c.files)], kHeader);
      }
    };
    const SessionResult result = RunSession(std::move(options));
    const Screen& first = WaitScreen(result, kPickerWait);
    ASSERT_TRUE(ShowsPicker(first, " add to", PageLine(1, 2))) << first.Dump();
    for (int k = 1; k <= 105; ++k) ExpectEntry(first, k - 1, k, names[k - 1].substr(0, 4));
    const Screen& second = WaitScreen(result, kPickerWait + 1);
    ASSERT_TRUE(ShowsPicker(second, " add to", PageLine(2, 2))) << second.Dump();
    ExpectRows(second,
               {{7, " 116 = F116     117 = F117     118 = F118"},
                {8, ""},
                {9, c.unlisted},
                {10, " this program keeps no more than 118 files in its list"}},
               OtherRows::kAnything);
    for (int r = 11; r <= kRows; ++r) EXPECT_EQ(RowOf(second, r), "") << r;
    EXPECT_EQ(second.ScrollCount(), 0);
    EXPECT_EQ(WaitScreen(result, kPickerWait + 2).Dump(), first.Dump());
  }
}

TEST(SavedFilePickerTest, FilesWhoseNamesCannotBeShownAreCountedOnTheLastPage) {
  struct Case {
    int files;
    int unshown;
    int row;  // of the last page
    std::string line;
  };
  // The line stands one blank row below the grid. 95 names end on row 23, which leaves row 25; 96
  // names end on row 24, and as there is no row 26 the line moves to row 4. With 119 files the two
  // lines on rows 9 and 10 push it down to row 11.
  const Case kCases[] = {
      {3, 1, 7, " 1 file not listed: its name holds letters this program can not show"},
      {95, 2, 25, " 2 files not listed: their names hold letters this program can not show"},
      // No room below the grid: row 4, free on a list of one page.
      {96, 2, 4, " 2 files not listed: their names hold letters this program can not show"},
      // Below what is said of the files past the list.
      {119, 3, 11, " 3 files not listed: their names hold letters this program can not show"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.files);
    SessionOptions options;
    options.files = Files(Numbered(c.files));
    // The count comes from a wrapper round the real file system, as the files laid in the folder
    // have plain names. Capturing c by reference holds because the session runs within this pass
    // of the loop.
    options.wrap_files = [&c](FileSystem& real) -> std::unique_ptr<FileSystem> {
      auto files = std::make_unique<WithUnshownNames>(real);
      files->unshown_ = c.unshown;
      return files;
    };
    options.keys = ToPicker(1, {"", ""});
    const SessionResult result = RunSession(std::move(options));
    const bool paged = c.files > 105;
    const Screen& last = WaitScreen(result, kPickerWait + (paged ? 1 : 0));
    EXPECT_EQ(RowOf(last, c.row), c.line) << last.Dump();
    EXPECT_EQ(last.ScrollCount(), 0);
    if (paged) {
      EXPECT_EQ(RowOf(last, 9),
                " 1 more question and answer file is in this directory but not listed");
      for (int r = 1; r <= kRows; ++r) {
        EXPECT_NE(RowOf(WaitScreen(result, kPickerWait), r), c.line) << "on the first page";
      }
    }
  }
}

TEST(SavedFilePickerTest, CtrlCAtThePromptBreaksTheRun) {
  const SessionResult result = RunWith({"A.TTF"}, ToPicker(1, {}).Type("ab{CtrlC}"));
  EXPECT_EQ(result.status, 0) << result.Dump();
  // The prompt starts at column 75, so the typed ab leaves four columns of the row: *Bre ends row
  // 3 and ak* goes on in row 4.
  EXPECT_EQ(result.Row(3).substr(74), "ab*Bre") << result.Dump();
  EXPECT_EQ(result.Row(4).substr(0, 3), "ak*");
  EXPECT_EQ(result.Row(5), "Hit any key to return to system");
  EXPECT_EQ(result.dir->Read("A.TTF"), kHeader);
}

}  // namespace
}  // namespace vellicor::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "testing/entry_keys.h"
#include "testing/faulty_files.h"
#include "testing/recording_files.h"
#include "testing/session.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

const std::string kHeader = "t>T\r\nb>A\r\n";
const std::string kWritten =
    " the questions, answers and comment lines have been written to the QUIZ.TTF file";
const std::string kSaveQuestion =
    " Do you want to write the question, answers and comment lines to the";
const std::string kChoose = " press the letter of your choice";

const TypedQuestion kCapital = {
    {"Which city is the capital", "of Australia?"},
    {"Sydney", "Canberra", "Melbourne"},
    "2",
    {"Sydney and Melbourne are larger,", "but neither is the capital."}};
const TypedQuestion kSpider = {{"How many legs has a spider?"}, {"six", "eight"}, "2", {}};

const std::vector<std::string> kCapitalRecord = {"q>Which city is the capital",
                                                 "of Australia?",
                                                 "1>Sydney",
                                                 "2>Canberra",
                                                 "3>Melbourne",
                                                 "a>2",
                                                 "c>Sydney and Melbourne are larger,",
                                                 "but neither is the capital."};

// Rows from `first_row` on at that key wait; the other rows are not looked at.
void ExpectRowsAt(const SessionResult& result, std::size_t wait, int first_row,
                  const std::vector<std::string>& rows) {
  SCOPED_TRACE(::testing::Message() << "key wait " << wait);
  ASSERT_LT(wait, result.wait_screens.size()) << "no such key wait";
  ExpectRows(result.wait_screens[wait], RowsFrom(first_row, rows), OtherRows::kAnything);
}

TEST(ReviewTest, TwoQuestionsGiveTheFileLineForLine) {
  KeyScript keys;
  NewFile(keys, "capitals", "World capitals", "Quiz club");
  Enter(keys, kCapital);
  Review(keys, "y").Keys("a");
  const std::size_t second = NextWait(keys);
  Enter(keys, kSpider);
  Review(keys, "y").Keys("e");
  const SessionResult result = RunKeys(keys);
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.strokes_left, 0u);
  EXPECT_EQ(result.dir->Read("CAPITALS.TTF"), testing::kWorkedExampleFile);
  // "a" starts the next question below the menu, without clearing the screen.
  EXPECT_EQ(WaitRow(result, second, 20), kChoose);
  EXPECT_EQ(WaitRow(result, second, 21),
            " Enter a question no more than 78 characters per line please");
  // The exit clears the screen.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(result.Row(row), "");
}

TEST(ReviewTest, ReviewShowsTheQuestionThenTheComments) {
  KeyScript keys;
  NewFile(keys);
  Enter(keys, kCapital);
  const std::size_t review = NextWait(keys);
  keys.Keys(" ");
  const std::size_t save = NextWait(keys);
  keys.Keys("y");
  const std::size_t menu = NextWait(keys);
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();
  ExpectRowsAt(result, review, 1,
               {" question review", "", " Which city is the capital", " of Australia?", "",
                "1 Sydney", "2 Canberra", "3 Melbourne", "", " the correct answer is number 2", "",
                " please check the question and answers to see if you will later",
                " want to add them to the question and answer file",
                " press any key to continue when you have finished", ""});
  ExpectRowsAt(result, save, 15,
               {"", " comment review", "", " Sydney and Melbourne are larger,",
                " but neither is the capital.", "", kSaveQuestion,
                " question and answer file Y or N", " if you don't it will be deleted", "", ""});
  // The confirmation line for QUIZ.TTF fills all 80 columns, so the message road goes on to
  // the next row before the line end: a blank row follows it.
  ExpectRowsAt(result, menu, 15,
               {"", kWritten, "", "", " a = add another question",
                " c = convert this file so that it is ready to be used with the trivia game",
                " e = exit program", " r = run this program from the start", "", kChoose, ""});
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader + FileText(kCapitalRecord));
}

TEST(ReviewTest, EmptyPartsInTheReview) {
  // No question line, an empty ninth answer and no comment.
  std::vector<std::string> answers = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", ""};
  KeyScript keys;
  NewFile(keys);
  Enter(keys, {{}, answers, "1", {}});
  const std::size_t review = NextWait(keys);
  keys.Keys(" ");
  const std::size_t save = NextWait(keys);
  keys.Keys("y");
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();
  ExpectRowsAt(result, review, 1,
               {" question review", "", "", "", "1 a1", "2 a2", "3 a3", "4 a4", "5 a5", "6 a6",
                "7 a7", "8 a8", "9", "", " the correct answer is number 1"});
  EXPECT_EQ(result.wait_screens.at(review).RowText(3).substr(0, 2), "  ");
  EXPECT_EQ(result.wait_screens.at(review).RowText(13).substr(0, 3), "9  ");
  const int comments = FindRow(result, save, " comment review");
  ASSERT_NE(comments, 0);
  EXPECT_EQ(WaitRow(result, save, comments + 2), " there are no comment lines");
  EXPECT_EQ(WaitRow(result, save, comments + 4), kSaveQuestion);
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"),
            kHeader + FileText({"1>a1", "2>a2", "3>a3", "4>a4", "5>a5", "6>a6", "7>a7", "8>a8",
                                "9>", "a>1", "c>"}));
}

TEST(ReviewTest, SaveConfirmation) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    bool saved;
  };
  const Case kCases[] = {
      {"y", {"y"}, true},
      {"Y", {"Y"}, true},
      {"n", {"n"}, false},
      {"N", {"N"}, false},
      {"Esc declined asks again, then y saves", {"{Esc}", "n", "y"}, true},
      {"Esc declined asks again, then n drops it", {"{Esc}", "n", "n"}, false},
      {"Esc declined twice, then y saves", {"{Esc}", "n", "{Esc}", "N", "Y"}, true},
      {"other keys ask again", {"x", "{F1}", "y"}, true},
      {"other key then n", {"{Enter}", "n"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    NewFile(keys);
    Enter(keys, kCapital);
    keys.Keys(" ");
    for (const auto& answer : c.answers) keys.Keys(answer);
    const std::size_t menu = NextWait(keys);
    keys.Keys("e");
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), c.saved ? kHeader + FileText(kCapitalRecord) : kHeader);
    // Not saving goes straight to the menu, without a message. (An 80-column confirmation
    // line is followed by a blank row; the exit question leaves the cursor on row 25.)
    EXPECT_EQ(WaitRow(result, menu, 24), kChoose);
    const int menu_row = FindRow(result, menu, " a = add another question");
    ASSERT_GT(menu_row, 3);
    if (c.saved) {
      EXPECT_EQ(WaitRow(result, menu, menu_row - 3), kWritten);
    } else {
      const int asked = FindRow(result, menu, " if you don't it will be deleted");
      EXPECT_GT(asked, 0);
      EXPECT_LT(asked, menu_row);
      EXPECT_EQ(FindRow(result, menu, kWritten), 0);
    }
  }
}

TEST(ReviewTest, OtherKeyOrADeclinedExitAtTheSaveQuestionWritesItAgain) {
  const std::vector<std::string> kAsked = {kSaveQuestion, " question and answer file Y or N",
                                           " if you don't it will be deleted"};
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // one key wait each
  };
  const Case kCases[] = {{"another key", {"x"}}, {"Esc declined", {"{Esc}", "n"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    NewFile(keys);
    Enter(keys, kCapital);
    keys.Keys(" ");
    for (const auto& key : c.keys) keys.Keys(key);
    const std::size_t again = NextWait(keys);
    const SessionResult result = RunKeys(keys);
    ASSERT_EQ(result.status, 0) << result.Dump();
    // The blank line and the three lines again, at the bottom, and the first three above.
    ExpectRowsAt(result, again, 21, {""});
    ExpectRowsAt(result, again, 22, kAsked);
    EXPECT_EQ(WaitRow(result, again, 25), "");
    const int first = FindRow(result, again, kSaveQuestion);
    ASSERT_GT(first, 0);
    ASSERT_LT(first, 22);
    ExpectRowsAt(result, again, first, kAsked);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader);
  }
}

TEST(ReviewTest, NextActionMenu) {
  enum class Then { kExit, kRestart };
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // one key wait each
    Then then;
  };
  const Case kCases[] = {
      {"e", {"e"}, Then::kExit},
      {"E", {"E"}, Then::kExit},
      {"other keys redraw the menu", {"x", "{F1}", "1", "e"}, Then::kExit},
      {"Esc declined redraws the menu", {"{Esc}", "n", "e"}, Then::kExit},
      {"r", {"r"}, Then::kRestart},
      {"R after another key", {"z", "R"}, Then::kRestart},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    NewFile(keys);
    Enter(keys, kCapital);
    Review(keys, "n");
    const std::size_t menu = NextWait(keys);
    for (const auto& key : c.keys) keys.Keys(key);
    const std::size_t after = NextWait(keys);
    if (c.then == Then::kRestart) {
      // A fresh start finds QUIZ.TTF and shows the main menu; a new file gets a new question.
      keys.Keys("1");
      NewFile(keys, "other", "T2", "A2");
      Enter(keys, kSpider);
      Review(keys, "y").Keys("e");
    }
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    // The menu is written whole again after every key it does not take.
    for (std::size_t wait = menu + 1; wait < after; ++wait) {
      if (c.keys[wait - menu - 1] == "{Esc}") continue;  // the exit question's answer
      ExpectRowsAt(result, wait, 18,
                   {"", " a = add another question",
                    " c = convert this file so that it is ready to be used with the trivia game",
                    " e = exit program", " r = run this program from the start", "", kChoose});
      EXPECT_EQ(WaitRow(result, wait, 17), kChoose);
    }
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader);
    if (c.then == Then::kExit) {
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(result.Row(row), "");
    } else {
      EXPECT_EQ(WaitRow(result, after, 1), "                    Vellicor     By Ardenvale");
      EXPECT_EQ(WaitRow(result, after, 3), " 1 = create a new question and answer file");
      EXPECT_EQ(result.dir->Read("OTHER.TTF"),
                "t>T2\r\nb>A2\r\n" +
                    FileText({"q>How many legs has a spider?", "1>six", "2>eight", "a>2", "c>"}));
    }
  }
}

TEST(ReviewTest, ConvertChoiceConvertsTheCurrentFile) {
  // The file was made in this run: the start found no saved file at all.
  KeyScript keys;
  NewFile(keys);
  Enter(keys, kCapital);
  Review(keys, "y").Keys("c");
  const std::size_t converted = NextWait(keys);
  keys.Keys("n").Keys("e");
  const SessionResult result = RunKeys(keys);
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.strokes_left, 0u);
  // The screen was cleared before the conversion wrote its first line.
  EXPECT_EQ(WaitRow(result, converted, 1), "");
  EXPECT_EQ(WaitRow(result, converted, 2), "");
  EXPECT_EQ(WaitRow(result, converted, 3), " the QUIZ.TTF file is being converted");
  EXPECT_EQ(WaitRow(result, converted, 5), " the QUIZ.TTF file has been converted");
  EXPECT_TRUE(result.dir->Exists("QUIZ.TRV"));
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader + FileText(kCapitalRecord));
}

// The header and a record of 35 lines each reach the file in one write and are synced before
// the file is closed, so that a killed program leaves each whole or not at all.
TEST(ReviewTest, TheHeaderAndARecordOf35LinesEachTakeOneWriteAndASync) {
  const std::string line(78, 'l');
  const TypedQuestion kLongest = {std::vector<std::string>(9, line),
                                  std::vector<std::string>(9, std::string(40, 'a')), "9",
                                  std::vector<std::string>(16, line)};
  std::vector<std::string> record = {"q>" + line};
  record.insert(record.end(), 8, line);
  for (char k = '1'; k <= '9'; ++k)
    record.push_back(std::string(1, k) + ">" + std::string(40, 'a'));
  record.emplace_back("a>9");
  record.emplace_back("c>" + line);
  record.insert(record.end(), 15, line);
  ASSERT_EQ(record.size(), 35u);
  KeyScript keys;
  NewFile(keys);
  Enter(keys, kLongest);
  Review(keys, "y");
  const std::size_t menu = NextWait(keys);
  keys.Keys("e");
  auto calls = std::make_shared<FileCalls>();
  SessionOptions options;
  options.keys = keys;
  options.wrap_files = [calls](FileSystem& real) {
    return std::unique_ptr<FileSystem>(std::make_unique<RecordingFileSystem>(real, calls));
  };
  const SessionResult result = RunSession(std::move(options));
  ASSERT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kHeader + FileText(record));
  // The header goes to a file of its own that takes the name, and the name is on the disk
  // before the first record is written.
  const auto rename = std::find_if(calls->begin(), calls->end(), [](const std::string& call) {
    return call.starts_with("rename ") && call.ends_with(" to QUIZ.TTF");
  });
  ASSERT_NE(rename, calls->end());
  const std::string temporary = rename->substr(7, rename->find(" to ") - 7);
  EXPECT_EQ(CallsOn(*calls, temporary),
            (std::vector<std::string>{"write " + std::to_string(kHeader.size()), "sync"}));
  ASSERT_GT(calls->end() - rename, 2);
  EXPECT_EQ(rename[1], "QUIZ.TTF: close");
  EXPECT_EQ(rename[2], "folder: sync");
  EXPECT_EQ(CallsOn({rename + 2, calls->end()}, "QUIZ.TTF"),
            (std::vector<std::string>{"write " + std::to_string(FileText(record).size()), "sync",
                                      "close"}));
  EXPECT_NE(FindRow(result, menu, kWritten), 0) << result.Dump();
}

// The error report line of a failure, then a blank row and the key wait line.
void ExpectErrorReport(const SessionResult& result, const std::string& text) {
  const std::regex report(text + " in line No line number in module QUORBELT at address " +
                          "[0-9A-F]{4}:[0-9A-F]{4}");
  int row = 1;
  while (row <= 25 && !std::regex_match(result.Row(row), report)) ++row;
  ASSERT_LE(row, 23) << result.Dump();
  EXPECT_EQ(result.Row(row + 1), "");
  EXPECT_EQ(result.Row(row + 2), "Hit any key to return to system");
}

TEST(ReviewTest, FailedSaveLeavesTheFileAsItWas) {
  // The header, the first record and this second one of about 2000 bytes take one write
  // and one sync each: the second record's are the third.
  const std::string line(78, 'w');
  const TypedQuestion kLong = {
      std::vector<std::string>(9, line), {"x", "y"}, "1", std::vector<std::string>(16, line)};
  KeyScript keys;
  NewFile(keys);
  Enter(keys, kSpider);
  Review(keys, "y").Keys("a");
  Enter(keys, kLong);
  Review(keys, "y").Keys("x");  // the last key answers the error report
  const std::string kFirstRecord =
      kHeader + FileText({"q>How many legs has a spider?", "1>six", "2>eight", "a>2", "c>"});

  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> fault;
    std::string report;
  };
  const Case kCases[] = {
      {"disk full at the write-out",
       [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kWrite, 3, ENOSPC); }, "Disk full"},
      {"file-size limit", [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kWrite, 3, EFBIG); },
       "Disk full"},
      {"disk fills up in the middle of the write-out",
       [&](FaultyFileSystem& fs) { fs.FailWritesAfter(kFirstRecord.size() + 700); }, "Disk full"},
      {"the sync finds the disk full",
       [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kSync, 3, ENOSPC); }, "Disk full"},
      {"the sync meets a write fault",
       [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kSync, 3, EIO); }, "Device fault"},
#ifdef EDQUOT  // a quota the close finds exceeded; Windows reports none of its own
      {"the close itself", [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kClose, 3, EDQUOT); },
       "Disk full"},
#endif
      {"device fault", [](FaultyFileSystem& fs) { fs.FailCall(FileOp::kWrite, 3, EIO); },
       "Device fault"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.keys = keys;
    options.wrap_files = [&c](FileSystem& real) {
      auto faulty = std::make_unique<FaultyFileSystem>(real);
      c.fault(*faulty);
      return std::unique_ptr<FileSystem>(std::move(faulty));
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 255) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    ExpectErrorReport(result, c.report);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kFirstRecord);
  }
}

// A saved file whose last line another editor left without its line end: the record starts
// on a line of its own, so the file still reads line for line.
TEST(ReviewTest, ARecordIsNeverGluedToALastLineWithoutItsLineEnd) {
  const std::string kRecord =
      FileText({"q>How many legs has a spider?", "1>six", "2>eight", "a>2", "c>"});
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case kCases[] = {
      {"no line end", "t>T\r\nb>A", kHeader + kRecord},
      {"an end-of-file mark behind the last line", "t>T\r\nb>A\x1a", kHeader + kRecord},
      {"a carriage return alone", "t>T\r\nb>A\r", kHeader + kRecord},
      {"a line feed alone", "t>T\nb>A\n", "t>T\nb>A\n" + kRecord},
      {"whole lines", kHeader, kHeader + kRecord},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    keys.Keys("2").Keys("2").Line("1");
    Enter(keys, kSpider);
    Review(keys, "y").Keys("e");
    const SessionResult result = RunKeys(keys, {{"QUIZ.TTF", c.before}});
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), c.after);
  }
}

// A question file that nobody may write, as its owner left it: neither appended to nor
// emptied, also when the program runs as the superuser, who could write it.
TEST(ReviewTest, AFileWithoutWritePermissionIsNeitherAppendedToNorOverwritten) {
  struct Case {
    const char* what;
    std::function<void(KeyScript&)> road;
  };
  const Case kCases[] = {
      {"adding a question",
       [](KeyScript& keys) {
         keys.Keys("2").Keys("2").Line("1");
         Enter(keys, kSpider);
         Review(keys, "y");
       }},
      {"the found-file screen's y",
       [](KeyScript& keys) { keys.Keys("1").Line("quiz").Keys("y").Line("New").Line("Me"); }},
  };
  const std::string kOld = kHeader + "q>kept\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    c.road(options.keys);
    options.keys.Keys("x");  // answers the error report
    options.files["QUIZ.TTF"] = kOld;
    options.prepare = [](TempDir& dir) {
      using std::filesystem::perms;
      std::filesystem::permissions(dir.PathOf("QUIZ.TTF"),
                                   perms::owner_read | perms::group_read | perms::others_read);
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 255) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    EXPECT_EQ(ErrorReportOn(result.screen).text, "Path/File access error") << result.Dump();
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kOld);
  }
}

}  // namespace
}  // namespace vellicor::testing

/*
 * Drives a Console over a fake terminal and a real temporary folder, and judges it by the screen's
 * cells and the files left behind. Two exceptions carry the outcomes: RunError for a failed
 * operation, with a code and a place, and RunEnd for the end of a run, with a kind and a status.
 * The fixture is built anew for each test, so no cursor, colour or open channel passes between
 * tests; loops within a test share one console and have to undo what would disturb the next round.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "console/run_end.h"
#include "testing/fake_terminal.h"
#include "testing/screen_rows.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using ::vellicor::testing::RowOf;

class ConsoleTest : public ::testing::Test {
 protected:
  // Trailing blanks do not show in the result: a row holding " .5 " reads as " .5", so tests that
  // care about a last blank look at the cursor.
  std::string Row(int row) const { return RowOf(console_.screen(), row); }

  // Runs `end` and returns the status of the RunEnd it throws, -1 if none.
  template <typename F>
  int EndStatus(F end, RunEnd::Kind kind = RunEnd::Kind::kEnd) {
    try {
      end();
    } catch (const RunEnd& e) {
      // Not fatal, since gtest's ASSERT macros need a function that returns void; a wrong kind is
      // recorded and the status still returned. A RunError is not caught here and fails the test.
      EXPECT_EQ(e.kind, kind);
      return e.status;
    }
    return -1;
  }

  // The order of declaration matters: files_ opens the folder dir_ has made, and console_ is built
  // on terminal_ and files_, so each must come after what it uses.
  vellicor::testing::TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
  vellicor::testing::FakeTerminal terminal_;
  Console console_{terminal_, files_};
};

TEST_F(ConsoleTest, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  struct Case {
    const char* name;
    std::function<void(Console&)> call;
  };
  // Mostly the first value past a limit: rows run 1 to 25, columns 1 to 80, foregrounds 0 to 31,
  // backgrounds 0 to 15.
  const Case cases[] = {
      {"row 0", [](Console& c) { c.MoveCursor(0, 1); }},
      {"row 26", [](Console& c) { c.MoveCursor(26, 1); }},
      {"column 81", [](Console& c) { c.MoveCursor(1, 81); }},
      {"read column 0", [](Console& c) { c.ReadCellAttribute(1, 0); }},
      {"foreground 32", [](Console& c) { c.SetColours(32, 0); }},
      {"background 16", [](Console& c) { c.SetColours(7, 16); }},
      {"negative foreground", [](Console& c) { c.SetColours(-1, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call(console_);
      ADD_FAILURE() << "no failure";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), ErrorCode::kIllegalFunctionCall);
    }
  }
  console_.MoveCursor(25, 80);  // the corners are in range
  console_.MoveCursor(1, 1);
}

TEST_F(ConsoleTest, ColoursGiveTheWriterAttributeAndClearScreenUsesIt) {
  struct Case {
    int foreground, background, attribute;
  };
  // The attribute is (foreground AND 15) + 16 * (background AND 7), plus 128 when the foreground
  // is 16 or more. So 23 on 0 gives 7 + 128 = 135, and 7 on 15 gives 7 + 16 * 7 = 119, which is
  // 0x77.
  const Case cases[] = {{7, 0, 7},    {15, 1, 31},  {23, 0, 135},
                        {16, 7, 240}, {31, 7, 255}, {7, 15, 0x77}};  // background is taken AND 7
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    console_.SetColours(c.foreground, c.background);
    EXPECT_EQ(console_.CurrentAttribute(), c.attribute);
    // Away from the top left corner first, so that the cursor found at 1, 1 below is the work of
    // ClearScreen.
    console_.MoveCursor(25, 80);
    console_.ClearScreen();
    EXPECT_EQ(console_.ReadCellAttribute(25, 80), c.attribute);
    EXPECT_EQ(console_.screen().At(25, 80).ch, ' ');
    EXPECT_EQ(console_.screen().CursorRow(), 1);
    EXPECT_EQ(console_.screen().CursorColumn(), 1);
  }
}

TEST_F(ConsoleTest, MessagesNeedTheOpenMessageChannelAndKeepCellColours) {
  try {
    console_.WriteMessage("x", false);
    ADD_FAILURE() << "wrote without an open channel";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kBadFileNameOrNumber);
  }
  console_.OpenForOutput(kMessageChannel, "con");
  console_.SetColours(15, 1);
  console_.MoveCursor(2, 1);
  console_.WriteMessage(" the", false);
  console_.WriteNumber(-4, true);
  console_.WriteNumber(0.5f, false);
  // A negative number has its sign where a positive one has a blank, so "-4" follows " the"
  // directly. On the next row 0.5 becomes " .5 ", four characters that take the cursor from column
  // 1 to 5.
  EXPECT_EQ(Row(2), " the-4");
  EXPECT_EQ(Row(3), " .5");
  EXPECT_EQ(console_.screen().CursorColumn(), 5) << "a number ends with a blank";
  // Had the message taken the colours set above, this cell would hold 31 (15 on 1).
  EXPECT_EQ(console_.ReadCellAttribute(2, 2), kConsoleAttribute);
  EXPECT_TRUE(dir_.Names().empty()) << "the console device is not a file";
}

TEST_F(ConsoleTest, TheErrorReportReadsAsOneLineBelowTheLastText) {
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive);
    terminal_.set_interactive(interactive);
    // Puts the cursor back on row 1, so the text and the report fall on the same rows in both
    // rounds.
    console_.ClearScreen();
    console_.OpenForOutput(kMessageChannel, "con");
    console_.WriteMessage(" last text", false);
    console_.OpenForAppend(2, "data.txt");
    console_.WriteLine(2, "kept");
    console_.ReportError(RunError(ErrorCode::kDiskFull));
    const std::string report = Row(2);
    const std::string lead = "Disk full in line No line number in module QUORBELT at address ";
    // Fatal, because substr(lead.size()) below throws when the report is shorter than the lead.
    // The lead has 63 characters and the address 9, so the 72 fit on one row of 80.
    ASSERT_EQ(report.substr(0, lead.size()), lead) << report;
    const std::string place = report.substr(lead.size());
    // Four hexadecimal digits, a colon and four more; only this form is checked, not the value.
    ASSERT_EQ(place.size(), 9u) << report;
    for (std::size_t i = 0; i < place.size(); ++i) {
      if (i == 4) {
        EXPECT_EQ(place[i], ':');
      } else {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(place[i])) ||
                    (place[i] >= 'A' && place[i] <= 'F'))
            << report;
      }
    }
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Row(4), interactive ? "Hit any key to return to system" : "");
    EXPECT_EQ(dir_.Read("data.txt"), "kept\r\n") << "channels are closed, buffers written";
    // The channel appends, so a file left from the first round would read "kept\r\nkept\r\n" in
    // the second.
    std::filesystem::remove(dir_.PathOf("data.txt"));
  }
  EXPECT_EQ(std::string(ErrorText(99)), "Unprintable error");
}

// Each operation's failure names the place of its call, also when it comes from deep in the
// console's own parts (a channel's write-out, the file layer).
TEST_F(ConsoleTest, AFailureIsReportedAtThePlaceOfTheCall) {
  struct Case {
    const char* name;
    std::function<void(SourcePlace)> call;
  };
  const Case kCases[] = {
      {"cursor out of range", [&](SourcePlace at) { console_.MoveCursor(0, 1, at); }},
      {"message channel not open",
       [&](SourcePlace at) { console_.WriteMessage("text", true, at); }},
      {"open with no name", [&](SourcePlace at) { console_.OpenForOutput(2, "", at); }},
      {"append to a folder",
       [&](SourcePlace at) {
         // create_directory answers false for a folder that already exists, and this case runs
         // twice, so the loop removes the folder between the two calls.
         ASSERT_TRUE(std::filesystem::create_directory(dir_.PathOf("folder")));
         console_.OpenForAppend(2, "folder", at);
       }},
      {"write on a channel not open", [&](SourcePlace at) { console_.WriteLine(3, "x", at); }},
      {"rename of a missing file",
       [&](SourcePlace at) { console_.RenameFile("a", "b", Links::kRefused, at); }},
      {"delete of a missing file", [&](SourcePlace at) { console_.DeleteFile("gone", at); }},
      {"search not started", [&](SourcePlace at) { console_.FindNext(at); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The two places must be taken on different lines, or the comparison at the end of the loop
    // would find them equal.
    const SourcePlace here = SourcePlace::Here();
    const SourcePlace there = SourcePlace::Here();
    std::string place_here;
    std::string place_there;
    try {
      c.call(here);
    } catch (const RunError& error) {
      place_here = error.place();
      EXPECT_EQ(place_here, RunError(error.code(), here).place());
    }
    std::filesystem::remove(dir_.PathOf("folder"));
    try {
      c.call(there);
    } catch (const RunError& error) {
      place_there = error.place();
    }
    ASSERT_FALSE(place_here.empty()) << "no failure";
    EXPECT_NE(place_here, place_there);
  }
  // Left out, the place is the caller's: this file and the line of the call.
  const unsigned call_line = __LINE__ + 2;
  try {
    console_.DeleteFile("gone");
    ADD_FAILURE() << "no failure";
  } catch (const RunError& error) {
    // call_line is its own declaration's line plus two, so the declaration, the `try` and the call
    // must stay on successive lines with nothing put between them.
    EXPECT_EQ(error.place(), RunError(error.code(), {__FILE__, call_line}).place());
  }
}

TEST_F(ConsoleTest, TheEndsCloseEveryChannelFirst) {
  console_.OpenForAppend(2, "a.txt");
  console_.WriteLine(2, "end");
  // The text is read back while the console still exists, so it was the end itself, not the
  // destructor, that wrote the buffer out.
  EXPECT_EQ(EndStatus([&] { console_.EndProgram(); }), 0);
  EXPECT_EQ(dir_.Read("a.txt"), "end\r\n");

  console_.OpenForAppend(2, "b.txt");
  console_.WriteLine(2, "restart");
  EXPECT_EQ(EndStatus([&] { console_.RestartProgram(); }, RunEnd::Kind::kRestart), 0);
  EXPECT_EQ(dir_.Read("b.txt"), "restart\r\n");
  console_.OpenForAppend(2, "c.txt");  // the channel is free again after the restart

  console_.MoveCursor(5, 10);
  EXPECT_EQ(EndStatus([&] { console_.Break(); }), 0);
  // Break writes at the cursor: column 10 is index 9 of the row.
  EXPECT_EQ(Row(5).substr(9), "*Break*");
  EXPECT_EQ(dir_.Read("c.txt"), "");
}

TEST_F(ConsoleTest, AKeyboardThatGoesAwayEndsTheRunLikeABreak) {
  console_.OpenForAppend(2, "d.txt");
  console_.WriteLine(2, "line");
  // The fake terminal was given no key, so WaitKey throws a RunEnd of kind kEnd with status 0
  // instead of returning.
  EXPECT_EQ(EndStatus([&] { console_.WaitKey(); }), 0);
  EXPECT_EQ(dir_.Read("d.txt"), "line\r\n");
}

}  // namespace
}  // namespace vellicor

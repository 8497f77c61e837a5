/*
 * Runs KeyPrompt and ClearBody on a Console with a fake terminal, then checks the stored last key,
 * the screen and the cursor. The fixture fills the screen with '#', so text or blanks written by a
 * prompt stand out. Its Prompt queues the strokes, calls KeyPrompt and turns the exception of the
 * exit action into false. The cases of one test share the fixture, so screen, recorded waits and
 * exit count carry over from one to the next.
 */
#include "console/key_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_end.h"
#include "testing/fake_terminal.h"
#include "testing/key_script.h"
#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using ::vellicor::testing::KeyScript;
using namespace std::string_literals;

constexpr std::string_view kExitQuestion = " do you realy want to exit the program Y or N";

// The exit action never returns; this one leaves KeyPrompt the same way, by throwing.
struct Exited {};

class KeyPromptTest : public ::testing::Test {
 protected:
  KeyPromptTest() {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) console_.screen().Set(r, c, Cell{'#', 0x07});
    }
    console_.OpenForOutput(kMessageChannel, "con");
  }

  // Runs KeyPrompt on the strokes; false when the exit action ran.
  bool Prompt(const KeyScript& keys) { return Prompt(keys.strokes()); }
  bool Prompt(const std::vector<vellicor::testing::Stroke>& strokes) {
    terminal_.AddStrokes(strokes);
    try {
      KeyPrompt(console_, last_key_, [this] {
        ++exits_;
        throw Exited{};
      });
    } catch (const Exited&) {
      return false;
    }
    return true;
  }

  std::string Row(int row) const { return console_.screen().RowText(row); }

  // Members are built in this order: files_ needs the path of dir_, and console_ needs terminal_
  // and files_, so they must stay below what they use.
  vellicor::testing::TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
  vellicor::testing::FakeTerminal terminal_;
  Console console_{terminal_, files_};
  LastKey last_key_;
  int exits_ = 0;
};

TEST_F(KeyPromptTest, LeavesTheKeyItsValueAndItsCode) {
  struct Case {
    std::string name;
    std::string key;
    std::string last_key;
    float value;
    float code;
  };
  // The code comes from the text as typed and the key from the lowered text. Up is code 0 and scan
  // code 72, which is also 'H', so its key ends in 'h' while its code stays 72. F1 ends in ';',
  // which is 59.
  const Case kCases[] = {
      {"capital Y", "Y", "y", 0, 89},
      {"small y", "y", "y", 0, 121},
      {"digit 7", "7", "7", 7, 55},
      {"digit 0", "0", "0", 0, 48},
      {"Enter", "\r", "\r", 0, 13},
      {"F1", "{F1}", "\0;"s, 0, 59},
      {"an extended key whose scan code is a capital letter", "{Up}", "\0h"s, 0, 72},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prompt(KeyScript().Type(c.key)));
    EXPECT_EQ(last_key_.key, c.last_key);
    EXPECT_EQ(last_key_.value, c.value);
    EXPECT_EQ(last_key_.code, c.code);
  }
  EXPECT_EQ(Row(kRows), std::string(kColumns, '#'));
}

TEST_F(KeyPromptTest, DropsKeysTypedAhead) {
  // If the typed-ahead keys were not dropped, the prompt would end with "1" instead of "3".
  ASSERT_TRUE(Prompt(KeyScript().Ahead("12").Type("3")));
  EXPECT_EQ(last_key_.key, "3");
  EXPECT_EQ(last_key_.value, 3);
}

TEST_F(KeyPromptTest, TheExitQuestionReturnsNWhenDeclined) {
  struct Case {
    std::string name;
    std::string keys;  // one key per wait
    int questions;     // how often the question was on the screen at a key wait
    float code;        // the code of the N key as typed
  };
  // The first wait comes before the question, so the count is one less than the keys:
  // "{Esc}1{F1}{Esc}n" has five keys and shows the question at four waits.
  const Case kCases[] = {
      {"Esc n", "{Esc}n", 1, 110},
      {"Esc N", "{Esc}N", 1, 78},
      {"Esc Esc n", "{Esc}{Esc}n", 2, 110},
      {"Esc x asks again", "{Esc}xn", 2, 110},
      {"Esc, other keys, Esc, n", "{Esc}1{F1}{Esc}n", 4, 110},
      {"an extended key with scan code 27", "{Scan27}n", 1, 110},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case before left 78 blanks in row 25, so the row is filled again.
    for (int col = 1; col <= kColumns; ++col) console_.screen().Set(kRows, col, Cell{'#', 0x07});
    // The terminal keeps the screens of earlier cases too; counting starts behind them.
    const std::size_t waits_before = terminal_.wait_screens().size();
    std::vector<vellicor::testing::Stroke> strokes;
    std::string keys = c.keys;
    if (keys.starts_with("{Scan27}")) {
      // The last character of this text is 27, which is what KeyPrompt tests, so the key counts as
      // Esc although it is an extended one.
      strokes.push_back({{"\0\x1b"s}});
      keys = keys.substr(8);
    }
    const KeyScript rest = KeyScript().Keys(keys);
    strokes.insert(strokes.end(), rest.strokes().begin(), rest.strokes().end());
    ASSERT_TRUE(Prompt(strokes));
    EXPECT_EQ(last_key_.key, "n");
    EXPECT_EQ(last_key_.value, 0);
    EXPECT_EQ(last_key_.code, c.code);
    const auto& waits = terminal_.wait_screens();
    int questions = 0;
    for (std::size_t i = waits_before; i < waits.size(); ++i) {
      const std::string row = waits[i].RowText(kRows);
      if (row.substr(0, kExitQuestion.size()) == kExitQuestion) {
        ++questions;
        // The question takes columns 1 to 45, so the other 35 cells still show '#' and the cursor
        // waits in column 46.
        EXPECT_EQ(row.substr(kExitQuestion.size()), std::string(80 - kExitQuestion.size(), '#'));
        EXPECT_EQ(waits[i].CursorRow(), kRows);
        EXPECT_EQ(waits[i].CursorColumn(), 46);
      }
    }
    EXPECT_EQ(questions, c.questions);
    // The 78 blanks reach beyond the question but leave columns 79 and 80 alone, with the cursor
    // in column 79.
    EXPECT_EQ(Row(kRows), std::string(78, ' ') + "##");
    EXPECT_EQ(console_.screen().CursorRow(), kRows);
    EXPECT_EQ(console_.screen().CursorColumn(), 79);
    EXPECT_EQ(exits_, 0);
    for (int r = 1; r < kRows; ++r) EXPECT_EQ(Row(r), std::string(kColumns, '#'));
  }
}

TEST_F(KeyPromptTest, TheExitQuestionAnsweredYRunsTheExitOnce) {
  struct Case {
    std::string name;
    std::string keys;
  };
  const Case kCases[] = {
      {"Esc y", "{Esc}y"},
      {"Esc Y", "{Esc}Y"},
      {"Esc Esc x y", "{Esc}{Esc}xy"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    exits_ = 0;
    EXPECT_FALSE(Prompt(KeyScript().Keys(c.keys)));
    EXPECT_EQ(exits_, 1);
    // The answer is stored before the exit action throws, so it can still be read here.
    EXPECT_EQ(last_key_.key, "y");
  }
}

TEST(ClearBodyTest, BlanksRowsTwoToTwentyFiveUpToColumnSeventyNine) {
  vellicor::testing::TempDir dir;
  DirectoryFileSystem files(dir.path());
  vellicor::testing::FakeTerminal terminal;
  Console console(terminal, files);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      // Each row gets its own letter, 'A' for row 1 to 'Y' for row 25, so a row that moved would
      // show in column 80.
      console.screen().Set(r, c, Cell{static_cast<std::uint8_t>('A' + r - 1), 0x07});
    }
  }
  console.SetColours(15, 1);
  ClearBody(console);
  EXPECT_EQ(console.screen().RowText(1), std::string(kColumns, 'A'));
  for (int r = 2; r <= kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(console.screen().RowText(r), std::string(79, ' ') + static_cast<char>('A' + r - 1));
    // Foreground 15 on background 1 gives 1 * 16 + 15 = 0x1F; column 80 keeps the old 0x07.
    EXPECT_EQ(console.screen().At(r, 79).attr, 0x1F);
    EXPECT_EQ(console.screen().At(r, 80).attr, 0x07);
  }
  EXPECT_EQ(console.screen().ScrollCount(), 0);
  EXPECT_EQ(console.screen().CursorRow(), kRows);
  EXPECT_EQ(console.screen().CursorColumn(), 80);
}

}  // namespace
}  // namespace vellicor

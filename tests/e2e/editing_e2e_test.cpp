// The line editor on a real terminal: keys as the terminal sends them edit comment lines,
// which the file then holds as they were left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

// A stroke is text typed as it stands, "{Name}" for a key by its tmux name, or "{0xNN}" for
// one raw byte.
struct Case {
  std::vector<std::string> strokes;
  std::string line;  // as the file holds it
  int column;        // of the cursor before Enter
};

// Sixteen lines: the comment entry ends by itself after the sixteenth.
const Case kCases[] = {
    {{"abcd", "{Home}", "{IC}", "XY"}, "XYabcd", 3},
    // The line before was left in insert mode: this one starts in overwrite mode again.
    {{"abcd", "{Home}", "X"}, "Xbcd", 2},
    {{"abcd", "{Left}", "{Left}", "{DC}"}, "abd", 3},
    {{"abcd", "{IC}", "{Left}", "X"}, "abcX", 5},
    {{"abc", "{Home}", "{End}", "d"}, "abcd", 5},
    {{"one two", "{C-Left}", "X"}, "one Xwo", 6},
    {{"one two", "{C-Left}", "{C-Left}", "X"}, "Xne two", 2},
    {{"one, two", "{Home}", "{C-Right}", "X"}, "one, Xwo", 7},
    {{"ab", "{Right}", "c"}, "ab c", 5},
    {{"ab", "{Right}"}, "ab ", 4},
    {{"abcd", "{Left}", "{Left}", "{C-End}"}, "ab", 3},
    {{"abc", "{Escape}", "xy"}, "xy", 3},
    {{"abc", "{BSpace}"}, "ab", 3},
    {{"abc", "{Home}", "{BSpace}"}, "bc", 1},
    {{"ab", "{Tab}", "c"}, "ab      c", 10},
    {{"abc", "{0x0b}", "X"}, "Xbc", 2},  // Ctrl+K moves home like the Home key
};

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Stroke(const TmuxPane& pane, const std::string& stroke) {
  if (stroke.size() < 3 || stroke.front() != '{' || stroke.back() != '}') {
    pane.Type(stroke);
    return;
  }
  const std::string name = stroke.substr(1, stroke.size() - 2);
  if (name.rfind("0x", 0) == 0) {
    pane.Tmux({"send-keys", "-t", "e2e", "-H", name.substr(2)});
  } else {
    pane.Press(name);
  }
}

// Comments are read on row 24 from column 1.
bool InputRowIs(const TmuxPane& pane, const std::string& text) {
  return pane.WaitFor([&](const auto& rows) { return rows[23] == text; });
}

TEST(EditingEndToEndTest, TerminalKeysEditTheLineAsTheFileThenHoldsIt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ProgramRun run;
  run.work().Write("quorbelt.dat", "stand-in");
  run.Start();
  const Reply kUpToComments[] = {
      {kNamePrompt, {"quiz"}, ""},
      {kTitlePrompt, {"Keys"}, ""},
      {kAuthorPrompt, {"Ed"}, ""},
      {kQuestionPrompt, {"Which key?", ""}, ""},
      {kAnswersPrompt, {"Home", "End", ""}, ""},
      {kNumberPrompt, {"1"}, ""},
      {kNumberConfirmation, {}, "y"},
      {kCommentsPrompt, {}, ""},
  };
  for (const Reply& reply : kUpToComments) {
    ASSERT_TRUE(run.Play(reply)) << reply.prompt << "\n" << run.pane().Dump();
  }

  const TmuxPane& pane = run.pane();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(InputRowIs(pane, "")) << pane.Dump();
    for (const std::string& stroke : c.strokes) {
      if (stroke != "{Escape}") {
        Stroke(pane, stroke);
        continue;
      }
      // A lone Esc is told from a sequence by the pause after it: what comes next waits
      // until the cleared line shows.
      ASSERT_TRUE(pane.WaitFor([](const auto& rows) { return !rows[23].empty(); }));
      Stroke(pane, stroke);
      ASSERT_TRUE(InputRowIs(pane, "")) << pane.Dump();
    }
    const auto shown = [&](const auto& rows) {
      return rows[23] == TrimRight(c.line) && pane.Cursor() == std::make_pair(24, c.column);
    };
    EXPECT_TRUE(pane.WaitFor(shown)) << pane.Dump() << "cursor at column " << pane.Cursor().second;
    pane.Press("Enter");
  }
  const Reply kToTheEnd[] = {
      {kReviewPrompt, {}, "Space"},
      {kSavePrompt, {}, "y"},
      {kMenuPrompt, {}, "e"},
  };
  for (const Reply& reply : kToTheEnd) {
    ASSERT_TRUE(run.Play(reply)) << reply.prompt << "\n" << run.pane().Dump();
  }
  ASSERT_EQ(run.WaitForEnd(), 0) << pane.Dump();

  std::string expected = "t>Keys\r\nb>Ed\r\nq>Which key?\r\n1>Home\r\n2>End\r\na>1\r\n";
  for (const Case& c : kCases) expected += (&c == kCases ? "c>" : "") + c.line + "\r\n";
  EXPECT_EQ(run.work().Read("QUIZ.TTF"), expected);
}

}  // namespace
}  // namespace vellicor::e2e

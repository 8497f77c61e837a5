// vellicor check, through the built program run as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/commands_run.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// A text of exactly n characters, so that a case can sit on a limit or one past it: 78 against 79
// for a title.
std::string Text(char c, std::size_t n) { return std::string(n, c); }

// Questions at every limit the screens have, and texts that only look like prefixes.
std::vector<TypedQuestion> LimitQuestions() {
  std::vector<std::string> eight_lines, nine_lines, eight_answers, nine_answers, fifteen, sixteen;
  // Every line has the full width and a letter of its own: i = 0 gives 78 of 'a', i = 8 gives 78
  // of 'i'. The answers hold one character less, 77, which is their own limit.
  for (int i = 0; i < 9; ++i) {
    nine_lines.push_back(Text(static_cast<char>('a' + i), 78));
    nine_answers.push_back(Text(static_cast<char>('A' + i), 77));
  }
  // 76 characters behind the number make 77 for 0 to 9 and 78 for 10 to 15, so the comment lines
  // reach the width limit without passing it.
  for (int i = 0; i < 16; ++i) sixteen.push_back(std::to_string(i) + Text('c', 76));
  // The shorter lists are the full ones less their last entry, so the first two questions differ
  // in the number of lines and not in their width.
  eight_lines.assign(nine_lines.begin(), nine_lines.begin() + 8);
  eight_answers.assign(nine_answers.begin(), nine_answers.begin() + 8);
  fifteen.assign(sixteen.begin(), sixteen.begin() + 15);
  return {
      // Typed in full: nine question lines, nine answers, sixteen comment lines.
      {nine_lines, nine_answers, "9", sixteen},
      // One short of each limit: the screens ask once more, and an empty ninth line, ninth
      // answer or sixteenth comment line counts.
      {eight_lines, eight_answers, "3", fifteen},
      // No question lines and no comment; a number rounded half to even.
      {{}, {"yes", "no"}, "2.5", {}},
      // Characters above 127, a typed control character, blanks kept.
      {{"caf\x82 na\x8bve", "\x01 typed", "  blanks  "}, {"\xe1", "\x9c 5"}, "1", {"\xf8"}},
      // Texts that read like prefixes where none can stand.
      {{"q>question text", "t>x", "a>2", "c>y"}, {"1>a", "a>"}, "2", {"q>", "b>z", "c>"}},
  };
}

// One run takes all four files, so the empty output and status 0 speak for each of them.
// HEADER.TTF has no question at all, and an empty title and author.
TEST(CheckTest, FilesTheScreensWritePassSilently) {
  TempDir dir;
  dir.Write("WORLD.TTF", kWorkedExampleFile);
  dir.Write("LIMITS.TTF", TypedFile(LimitQuestions(), Text('t', 78), Text('b', 78)));
  dir.Write("HEADER.TTF", TypedFile({}, "", ""));
  // An end-of-file mark behind the last line, as a DOS editor leaves it.
  dir.Write("MARKED.TTF", kWorkedExampleFile + "\x1a");
  const ProgramResult result =
      Vellicor(dir, {"check", "WORLD.TTF", "LIMITS.TTF", "HEADER.TTF", "MARKED.TTF"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(CheckTest, AConfirmedNumberThatNamesNoAnswerIsReportedAtItsLine) {
  TempDir dir;
  // The screens take these numbers when the user confirms them.
  dir.Write("QUIZ.TTF", TypedFile({{{"Q"}, {"a", "b", "c"}, "5", {}},
                                   {{"R"}, {"a", "b"}, "1", {}},
                                   {{"S"}, {"a", "b"}, "0", {}}}));
  const ProgramResult result = Vellicor(dir, {"check", "QUIZ.TTF"});
  EXPECT_EQ(result.out,
            "QUIZ.TTF:7: correct answer 5 names no answer: the record has 3\n"
            "QUIZ.TTF:17: correct answer 0 names no answer: the record has 2\n");
  EXPECT_EQ(result.status, 1);
}

// The worked example with line `line` (counted from 1) replaced by `lines`.
std::string Replaced(int line, const std::vector<std::string>& lines) {
  // An empty `lines` deletes the line; several push the lines behind it down, and a case's
  // expected number counts in the changed file. The line must exist, from 1 to the last, since
  // erasing past the end is undefined.
  std::vector<std::string> all;
  std::string rest = kWorkedExampleFile;
  // Takes the text before each CR LF and drops it with both end bytes: from "t>A\r\nb>B\r\n" the
  // first turn finds 3, keeps "t>A" and erases 5 bytes. Text behind the last CR LF would not
  // become a line.
  for (std::size_t end; (end = rest.find("\r\n")) != std::string::npos;) {
    all.push_back(rest.substr(0, end));
    rest.erase(0, end + 2);
  }
  all.erase(all.begin() + line - 1);
  // After the erase the same index is where the old line stood. If that was the last line, the
  // index is the end of the vector, where an insert is still allowed.
  all.insert(all.begin() + line - 1, lines.begin(), lines.end());
  return FileText(all);
}

// The worked example with its first occurrence of `from` made `to`.
std::string Swapped(const std::string& from, const std::string& to) {
  // Works on bytes and not on lines, so it can change a line's end, which Replaced cannot. `from`
  // must occur: otherwise find gives npos and replace throws std::out_of_range.
  std::string bytes = kWorkedExampleFile;
  return bytes.replace(bytes.find(from), from.size(), to);
}

// The first `count` lines of the worked example.
std::string FirstLines(int count) {
  // `end` is always just behind a CR LF, or 0 at the start, so a count of 0 gives an empty text.
  // The count must not exceed the lines there are: npos + 2 would wrap to 1 and the search would
  // begin again near the start.
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = kWorkedExampleFile.find("\r\n", end) + 2;
  return kWorkedExampleFile.substr(0, end);
}

// Apart from the empty file, each case breaks the worked example in one place. The whole output is
// compared, so a fault that set off further reports would fail its case; only the case with one
// answer expects two lines.
TEST(CheckTest, EveryFaultyFileIsReportedAtItsLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string out;  // the report, every line behind "F.TTF:"
  };
  const Case kCases[] = {
      {"empty file", "", "1: empty file: no title line (t>)\n"},
      {"no title line", Replaced(1, {}), "1: the first line is not the title line (t>)\n"},
      {"no author line", Replaced(2, {}), "2: the second line is not the author line (b>)\n"},
      {"title line again", Replaced(3, {"t>Again", "q>Which city is the capital"}),
       "3: misplaced title line (t>)\n"},
      {"last line without CR LF", kWorkedExampleFile.substr(0, kWorkedExampleFile.size() - 2),
       "15: last line not ended by CR LF\n"},
      {"LF alone", Swapped("1>Sydney\r\n", "1>Sydney\n"),
       "5: line ended by LF alone, not by CR LF\n"},
      {"end-of-file mark inside", Replaced(4, {"of Aus\x1atralia?"}),
       "4: end-of-file mark before the end of the file\n"},
      {"end-of-file mark before the last line", FirstLines(14) + "\x1a" + "c>\r\n",
       "15: end-of-file mark before the end of the file\n"},
      {"a byte never written", Replaced(3, {"q>Which \x1b city"}),
       "3: byte 0x1B that the program never writes\n"},
      {"a lone CR", Replaced(3, {"q>Which\rcity"}), "3: carriage return inside the line\n"},
      {"question line too long", Replaced(4, {Text('x', 79)}),
       "4: question line longer than 78 characters\n"},
      {"first question line too long", Replaced(3, {"q>" + Text('x', 79)}),
       "3: question line longer than 78 characters\n"},
      {"title too long", Replaced(1, {"t>" + Text('x', 79)}),
       "1: title longer than 78 characters\n"},
      {"answer too long", Replaced(6, {"2>" + Text('x', 78)}),
       "6: answer longer than 77 characters\n"},
      {"comment line too long", Replaced(10, {Text('x', 79)}),
       "10: comment line longer than 78 characters\n"},
      {"ten question lines", Replaced(4, {"2", "3", "4", "5", "6", "7", "8", "9", "10"}),
       "12: more than 9 question lines\n"},
      {"empty question line before the ninth", Replaced(4, {"", "more"}),
       "4: empty question line before the ninth\n"},
      {"one answer", Replaced(13, {}),
       "13: fewer than 2 answers\n13: correct answer 2 names no answer: the record has 1\n"},
      {"answers out of order", Replaced(6, {"3>Canberra"}),
       "6: answer 3 where answer 2 should come\n"},
      {"empty answer before the ninth", Replaced(6, {"2>"}), "6: empty answer before the ninth\n"},
      {"ten answers", Replaced(7, {"3>c", "4>d", "5>e", "6>f", "7>g", "8>h", "9>i", ":>j"}),
       "14: more than 9 answers\n"},
      {"correct answer names no answer", Replaced(8, {"a>4"}),
       "8: correct answer 4 names no answer: the record has 3\n"},
      {"a correct answer in the PC character set, shown as its character", Replaced(8, {"a>\x82"}),
       "8: correct answer \xC3\xA9 names no answer: the record has 3\n"},
      {"correct-answer line of two characters", Replaced(8, {"a>23"}),
       "8: the correct-answer line holds 2 characters, not one\n"},
      {"no correct-answer line", Replaced(8, {}),
       "8: no correct-answer line (a>) before the comment\n"},
      {"no comment line", Replaced(15, {}),
       "11: the file ends inside this record, before its comment line (c>)\n"},
      {"comment line missing before the next record", Replaced(9, {}),
       "9: expected the comment line (c>)\n"},
      {"seventeen comment lines",
       Replaced(10, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                     "16", "17"}),
       "25: more than 16 comment lines\n"},
      {"empty comment line before the sixteenth", Replaced(10, {"", "more"}),
       "10: empty comment line before the sixteenth\n"},
      {"comment lines after an empty first one", Replaced(15, {"c>", "more"}),
       "16: comment lines after an empty first comment line\n"},
      {"text before the first record", Replaced(3, {"hello", "q>Which city is the capital"}),
       "3: expected a question (q>) or a first answer (1>)\n"},
      {"the record ends with the file", FirstLines(12),
       "11: the file ends inside this record, before its comment line (c>)\n"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    dir.Write("F.TTF", c.bytes);
    const ProgramResult result = Vellicor(dir, {"check", "F.TTF"});
    std::string expected;
    // Puts the file's name before each line, so that "one answer" expects "F.TTF:13:" twice. Every
    // `out` must end in a newline: without it `end` is npos, end + 1 is 0, and the loop never
    // ends.
    for (std::size_t at = 0; at < c.out.size();) {
      const std::size_t end = c.out.find('\n', at);
      expected += "F.TTF:" + c.out.substr(at, end + 1 - at);
      at = end + 1;
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, expected.empty() ? 0 : 1);
    EXPECT_EQ(result.err, "");
  }
}

TEST(CheckTest, AFileThatCannotBeReadGivesStatusTwoAndTheOthersAreStillChecked) {
  TempDir dir;
  dir.Write("GOOD.TTF", kWorkedExampleFile);
  dir.Write("BAD.TTF", Replaced(8, {"a>7"}));
  // The missing file comes first, so a run that stopped there would lose BAD.TTF's report. Its
  // status 2 must also outlast the 1 of BAD.TTF and the 0 of GOOD.TTF that follow.
  const ProgramResult result = Vellicor(dir, {"check", "NONE.TTF", "BAD.TTF", "GOOD.TTF"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "vellicor: NONE.TTF: File not found\n");
  EXPECT_EQ(result.out, "BAD.TTF:8: correct answer 7 names no answer: the record has 3\n");
  // A file in another folder is named as it was given.
  const ProgramResult other = Vellicor(dir, {"check", dir.PathOf("BAD.TTF")});
  EXPECT_EQ(other.out,
            dir.PathOf("BAD.TTF") + ":8: correct answer 7 names no answer: the record has 3\n");
  EXPECT_EQ(other.status, 1);
}

}  // namespace
}  // namespace vellicor::testing

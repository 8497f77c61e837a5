// vellicor import and export, through the built program run as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/commands_run.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// This bank has to come out as kWorkedExampleFile byte for byte. The first row spans four lines,
// because its question and its comment hold a bare line feed inside quotes while the rows
// themselves end in CRLF. The second row leaves answer 3 and the comment empty, and both are
// expected to be accepted.
const std::string kWorkedCsv =
    "question,answer 1,answer 2,answer 3,correct,comment\r\n"
    "\"Which city is the capital\nof Australia?\",Sydney,Canberra,Melbourne,2,\"Sydney and "
    "Melbourne are larger,\nbut neither is the capital.\"\r\n"
    "How many legs has a spider?,six,eight,,2,\r\n";

// The same two questions as in kWorkedCsv, written with both marks an answer letter may have ("A."
// and "B)") and with the correct answer once as a letter and once as a number. "ANSWER: B" and
// "ANSWER: 2" must both end up as "a>2".
const std::string kWorkedText =
    "Which city is the capital\n"
    "of Australia?\n"
    "A. Sydney\n"
    "B) Canberra\n"
    "C. Melbourne\n"
    "ANSWER: B\n"
    "\n"
    "How many legs has a spider?\n"
    "A. six\n"
    "B. eight\n"
    "ANSWER: 2\n";

// Title and author are fixed here, so a file made through this helper begins with "t>World
// capitals" and "b>Quiz club", and expected texts must match that. The name stands last; a caller
// may append options behind it, as the --force test does.
std::vector<std::string> Import(const std::string& bank, const std::string& name) {
  return {"import", bank, "--title", "World capitals", "--author", "Quiz club", name};
}

TEST(ImportTest, TheWorkedExampleFromCsvGivesItsBytesExactly) {
  TempDir dir;
  dir.Write("bank.csv", kWorkedCsv);
  const ProgramResult result = Vellicor(dir, Import("bank.csv", "world"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "WORLD.TTF: 2 questions\n");
  EXPECT_EQ(result.err, "");
  // The name given was "world"; the file is expected in capitals and with the extension added.
  const std::string written = dir.Read("WORLD.TTF");
  // The length is checked apart from the bytes, so that a missing or surplus byte shows up as a
  // plain number before the long comparison of contents.
  EXPECT_EQ(written.size(), 236u);
  EXPECT_EQ(written, kWorkedExampleFile);
  // The exact listing also proves that the import leaves no other file behind. Capitals sort
  // before small letters here, so WORLD.TTF comes first.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"WORLD.TTF", "bank.csv"}));
}

TEST(ImportTest, TheWorkedExampleFromTheTextFormGivesBothQuestionsWithoutComment) {
  TempDir dir;
  dir.Write("bank.txt", kWorkedText);
  const ProgramResult result = Vellicor(dir, Import("bank.txt", "world"));
  EXPECT_EQ(result.status, 0) << result.err;
  // A question without a comment still gets its empty "c>" line, which closes the record before
  // the next "q>".
  EXPECT_EQ(dir.Read("WORLD.TTF"),
            FileText({"t>World capitals", "b>Quiz club", "q>Which city is the capital",
                      "of Australia?", "1>Sydney", "2>Canberra", "3>Melbourne", "a>2", "c>",
                      "q>How many legs has a spider?", "1>six", "2>eight", "a>2", "c>"}));
}

// Rows with every quoting case, written by Python's csv module in each of its dialects: the
// question and the answers as the bank gives them, with the file the screens write for them.
const char kQuotingScript[] = R"(
import csv, sys
folder = sys.argv[1]
header = ['Correct', 'question', 'answer 1', 'answer 2', 'answer 3', 'COMMENT']
rows = [
    ['B', 'Is "this", quoted?', 'one, two', 'a "quote"', '', 'semi; colon'],
    ['1', 'Two\nlines', 'caf\u00e9 \u00bd', ' blank ', 'x', 'c1\r\nc2'],
    ['c', '', 'no question', 'line', '"', ''],
]
for name, quoting, delimiter, encoding, end in [
        ('all_comma', csv.QUOTE_ALL, ',', 'utf-8', '\r\n'),
        ('minimal_comma', csv.QUOTE_MINIMAL, ',', 'utf-8-sig', '\r\n'),
        ('all_semicolon', csv.QUOTE_ALL, ';', 'utf-8-sig', '\n'),
        ('minimal_semicolon', csv.QUOTE_MINIMAL, ';', 'utf-8', '\n')]:
    with open(folder + '/' + name + '.csv', 'w', newline='', encoding=encoding) as out:
        writer = csv.writer(out, quoting=quoting, delimiter=delimiter, lineterminator=end)
        writer.writerow(header)
        writer.writerows(rows)
)";

// Python writes the same three rows in four dialects, and the import is told neither the separator
// nor the encoding: it has to find out comma or semicolon by itself and accept a byte-order mark,
// which "utf-8-sig" puts first. The header is out of the usual order and in mixed case, so columns
// must be matched by name and not by position.
TEST(ImportTest, EveryQuotingCaseOfARealCsvWriterGivesTheSameFile) {
  TempDir dir;
  dir.Write("write.py", kQuotingScript);
  const ProgramResult python = RunProgramIn(dir.path(), {PYTHON3_PATH, "write.py", dir.path()});
  // An ASSERT, since without the banks the script writes, the loop below would report four
  // failures that say nothing about the import.
  ASSERT_EQ(python.status, 0) << python.err;
  // The correct cells 'B', '1' and 'c' become 2, 1 and 3. The CRLF inside the second comment
  // becomes an ordinary line break, the blanks around " blank " stay, and é and ½ turn into the
  // single bytes 0x82 and 0xAB. The third question has no text, so its record has no "q>" line and
  // starts at "1>".
  const std::string expected = FileText({"t>World capitals",
                                         "b>Quiz club",
                                         "q>Is \"this\", quoted?",
                                         "1>one, two",
                                         "2>a \"quote\"",
                                         "a>2",
                                         "c>semi; colon",
                                         "q>Two",
                                         "lines",
                                         "1>caf\x82 \xab",
                                         "2> blank ",
                                         "3>x",
                                         "a>1",
                                         "c>c1",
                                         "c2",
                                         "1>no question",
                                         "2>line",
                                         "3>\"",
                                         "a>3",
                                         "c>"});
  for (const char* bank : {"all_comma", "minimal_comma", "all_semicolon", "minimal_semicolon"}) {
    SCOPED_TRACE(bank);
    // The four banks write the same OUT.TTF in one directory, so from the second on the import
    // would be refused without --force. A failed run could leave the file of the run before it,
    // which would still match; the status check is what catches that.
    const ProgramResult result =
        Vellicor(dir, {"import", std::string(bank) + ".csv", "--title", "World capitals",
                       "--author", "Quiz club", "--force", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Read("OUT.TTF"), expected);
  }
}

// Each case runs in a directory of its own that holds just the bank, so the final listing shows
// whether anything was written. The case gives the complaints without the bank's name, and the
// loop below adds it.
TEST(ImportTest, AFaultyBankIsRefusedWithItsLineAndNothingIsWritten) {
  const std::string kHeader = "question,answer 1,answer 2,answer 3,correct,comment\n";
  struct Case {
    const char* what;
    std::string bank;  // ends in .csv or .txt
    std::string content;
    std::string problems;  // every line behind "BANK:"
  };
  const Case kCases[] = {
      {"unknown column", "b.csv", "question,answer 1,answer 2,answers,correct\nq,a,b,c,1\n",
       "1: unknown column \"answers\"; the columns taken: question, answer 1 to answer 9 (also "
       "answer A to I, option 1 to 9 or A to I, choice 1 to 9 or A to I), correct (also correct "
       "answer, correct option, right answer, answer), comment (also explanation, note, notes, "
       "feedback)\n"},
      {"no correct column", "b.csv", "question,answer 1,answer 2\nq,a,b\n",
       "1: no column \"correct\"\n"},
      {"a column twice", "b.csv", "question,answer 1,answer 2,Answer 1,correct\nq,a,b,c,1\n",
       "1: the column \"answer 1\" named twice\n"},
      {"question lines too many once wrapped, in a field of several lines", "b.csv",
       kHeader + "ok,a,b,,1,\n\"one\ntwo\n" + std::string(std::size_t{8} * 78, 'x') +
           "\",a,b,,1,\n",
       "5: more than 9 question lines, wrapped onto the lines a question has\n"},
      {"answer too long", "b.csv", kHeader + "q," + std::string(78, 'a') + ",b,,1,\n",
       "2: answer longer than 77 characters\n"},
      {"comment lines too many once wrapped", "b.csv",
       kHeader + "q,a,b,,1,\"c\n" + std::string(std::size_t{16} * 78, 'x') + "\"\n",
       "3: more than 16 comment lines, wrapped onto the lines a comment has\n"},
      {"ten question lines", "b.csv", kHeader + "\"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\",a,b,,1,\n",
       "11: more than 9 question lines\n"},
      {"seventeen comment lines", "b.csv",
       kHeader + "q,a,b,,1,\"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\"\n",
       "18: more than 16 comment lines\n"},
      {"a question line after an empty one", "b.csv", kHeader + "\"one\n\nthree\",a,b,,1,\n",
       "4: question line after an empty one, which ends the question\n"},
      {"one answer", "b.csv", kHeader + "q,a,,,1,\n", "2: fewer than 2 answers\n"},
      {"an answer after an empty one", "b.csv", kHeader + "q,a,b,,1,\nq,a,,c,1,\n",
       "3: answer after an empty one, which ends the answers\n3: fewer than 2 answers\n"},
      {"correct answer names no answer", "b.csv", kHeader + "q,a,b,,3,\n",
       "2: correct answer \"3\" names no answer and is the text of none: give a "
       "number 1-2, a letter A-B or the text of one answer\n"},
      {"correct letter names no answer", "b.csv", kHeader + "q,a,b,c,D,\n",
       "2: correct answer \"D\" names no answer and is the text of none: give a "
       "number 1-3, a letter A-C or the text of one answer\n"},
      {"no correct answer", "b.csv", kHeader + "q,a,b,,,\n", "2: no correct answer given\n"},
      {"a correct cell of blanks", "b.csv", kHeader + "q,a,b,,  ,\n",
       "2: no correct answer given\n"},
      {"a correct answer beyond nine", "b.csv", kHeader + "q,a,b,,10,\n",
       "2: correct answer \"10\" names no answer and is the text of none: give a "
       "number 1-2, a letter A-B or the text of one answer\n"},
      {"a character outside the PC character set", "b.csv", kHeader + "q,a,\xe2\x82\xac 5,,1,\n",
       "2: `\xe2\x82\xac` (U+20AC) at line 2, column 5 has no form in the PC character set\n"},
      {"a tab", "b.csv", kHeader + "q\tx,a,b,,1,\n",
       "2: character U+0009, which cannot be typed into a line\n"},
      {"not UTF-8", "b.csv", kHeader + "q,a,\xe9t\xe9,,1,\n",
       "2: column 5: byte 0xE9 is not UTF-8; if the bank was saved by Excel as \"CSV\", give "
       "--encoding windows-1252, or save it as \"CSV UTF-8\"\n"},
      {"a quoted field never closed", "b.csv", kHeader + "q,a,b,,1,\"never\n",
       "2: a quoted field that the bank never closes\n"},
      {"more fields than columns", "b.csv", kHeader + "q,a,b,,1,,extra\n",
       "2: more fields than the header row names\n"},
      {"text in the second field past the columns", "b.csv", kHeader + "q,a,b,,1,,,lost text\n",
       "2: more fields than the header row names\n"},
      {"each field past the columns at its line", "b.csv", kHeader + "q,a,b,,1,,x,\"y\nz\",,w\n",
       "2: more fields than the header row names\n2: more fields than the header row names\n"
       "3: more fields than the header row names\n"},
      {"a line that would read as an answer", "b.csv", kHeader + "\"q\n1>x\",a,b,,1,\n",
       "3: a question line beginning \"1>\" would be read as the first answer\n"},
      {"a comment line that would read as a question", "b.csv", kHeader + "q,a,b,,1,\"c\nq>x\"\n",
       "3: a comment line beginning \"q>\" would be read as the next question\n"},
      {"the problem rows among sound ones", "b.csv", kHeader + "q,a,b,,1,\nq,a,,,1,\nq,a,b,,9,\n",
       "3: fewer than 2 answers\n4: correct answer \"9\" names no answer and is the text of "
       "none: give a number 1-2, a letter A-B or the text of one answer\n"},
      {"text form: no ANSWER line", "b.txt", "Q\nA. a\nB. b\n\nQ2\nA. a\nB. b\nANSWER: A\n",
       "4: a blank line before the question's ANSWER: line\n"},
      {"text form: letters out of order", "b.txt", "Q\nA. a\nC. c\nANSWER: A\n",
       "3: answer C where answer B should come\n"},
      {"text form: ten answers", "b.txt",
       "Q\nA. a\nB. b\nC. c\nD. d\nE. e\nF. f\nG. g\nH. h\nI. i\nJ. j\nANSWER: A\n",
       "11: more than 9 answers\n"},
      {"text form: a question line that begins as an answer does", "b.txt",
       "Q\n  b) not yet\nA. a\nB. b\nANSWER: A\n",
       "2: a question line beginning \"b)\" would be read two ways, as the question and as answer "
       "B: begin it otherwise, or give answer A first\n"},
      {"text form: an answer of two lines", "b.txt", "Q\nA. a\nmore\nB. b\nANSWER: A\n",
       "3: expected answer B or the ANSWER: line; an answer has one line\n"},
      {"text form: the bank ends inside a question", "b.txt", "Q\nA. a\nB. b\n",
       "4: the bank ends before the question's ANSWER: line\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.bank, c.content);
    const ProgramResult result = Vellicor(dir, Import(c.bank, "quiz"));
    std::string expected;
    // Puts the bank's name before each complaint: "3: x\n3: y\n" becomes "b.csv:3: x\nb.csv:3:
    // y\n". Every problems text must end in a line break; otherwise find gives npos, end + 1 wraps
    // to 0 and the loop starts over without end.
    for (std::size_t at = 0; at < c.problems.size();) {
      const std::size_t end = c.problems.find('\n', at);
      expected += c.bank + ":" + c.problems.substr(at, end + 1 - at);
      at = end + 1;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Just the beginning is compared, because the closing message follows the complaints. This
    // still fixes their order and their wording, and that nothing is printed before them.
    EXPECT_EQ(result.err.substr(0, expected.size()), expected);
    EXPECT_NE(result.err.find("vellicor: import: QUIZ.TTF not written"), std::string::npos)
        << result.err;
    // Not even a temporary file is left.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.bank});
  }
}

// Covers refusals that concern the command or the bank as a whole, where the table above covers
// single lines of a bank. A bad name or title is an error in the arguments and gives status 2; a
// bank that is empty, in the wrong form or with a wrong header gives status 1.
TEST(ImportTest, WhatIsRefusedSaysWhy) {
  const std::string kHeader = "question,answer 1,answer 2,correct\n";
  struct Case {
    const char* what;
    std::string bank, content;
    std::vector<std::string> arguments;  // after "import BANK"
    // Searched for anywhere in the output, so it may be a part of a line: the UTF-16 case stops
    // before the list of columns.
    std::string err;                     // a line of standard error
    int status;
  };
  // The form follows from the bank's extension unless --from says otherwise, which is how a CSV
  // bank gets read as text in two of these cases, once by its name and once by the option. The
  // UTF-16 bank is built with its length, 8, because it contains zero bytes and a string made from
  // the bare literal would end at the first one.
  const Case kCases[] = {
      {"a device's name",
       "b.csv",
       kHeader + "q,a,b,1\n",
       {"--title", "T", "--author", "A", "con"},
       "vellicor: import: 'con' is no name for a question file: the computer keeps that name for "
       "a device\n",
       2},
      {"a device's name with the extension",
       "b.csv",
       kHeader + "q,a,b,1\n",
       {"--title", "T", "--author", "A", "COM1.ttf"},
       "vellicor: import: 'COM1.ttf' is no name for a question file: the computer keeps that "
       "name for a device\n",
       2},
      {"a name of other characters",
       "b.csv",
       kHeader + "q,a,b,1\n",
       {"--title", "T", "--author", "A", "my-quiz"},
       "vellicor: import: 'my-quiz' is no name for a question file: 1 to 8 letters or digits\n",
       2},
      {"a title the file cannot hold",
       "b.csv",
       kHeader + "q,a,b,1\n",
       {"--title", "a\tb", "--author", "A", "quiz"},
       "vellicor: import: the title cannot be written: character U+0009, which cannot be typed "
       "into a line\n",
       2},
      {"a header row and no question",
       "b.csv",
       kHeader,
       {"--title", "T", "--author", "A", "quiz"},
       "vellicor: import: QUIZ.TTF not written: b.csv holds no question\n",
       1},
      {"an empty bank",
       "b.txt",
       "",
       {"--title", "T", "--author", "A", "quiz"},
       "vellicor: import: QUIZ.TTF not written: b.txt holds no question\n",
       1},
      {"blank lines only",
       "b.txt",
       "\n  \n\t\n",
       {"--title", "T", "--author", "A", "quiz"},
       "vellicor: import: QUIZ.TTF not written: b.txt holds no question\n",
       1},
      {"a CSV bank named as the text form",
       "b.txt",
       kHeader + "q,a,b,1\n",
       {"--title", "T", "--author", "A", "quiz"},
       "vellicor: import: b.txt begins with a CSV header row; --from csv reads it as CSV\n",
       1},
      {"a CSV bank of quoted names, read as the text form",
       "b.csv",
       "\"Question\";\"Answer 1\";\"Answer 2\";\"Correct\"\r\nq;a;b;1\r\n",
       {"--from", "text", "--title", "T", "--author", "A", "quiz"},
       "vellicor: import: b.csv begins with a CSV header row; --from csv reads it as CSV\n",
       1},
      {"a UTF-16 bank's unknown column, decoded",
       "b.csv",
       std::string("\xFF\xFEq\0u\0\n\0", 8),
       {"--title", "T", "--author", "A", "quiz"},
       "b.csv:1: unknown column \"qu\"; the columns taken: ",
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.bank, c.content);
    std::vector<std::string> arguments = {"import", c.bank};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = Vellicor(dir, arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.bank});
  }
  // A text-form bank's problems give no such hint.
  TempDir dir;
  // The bank lacks its ANSWER: line, so it is refused as a text bank. Looking for "CSV" in the
  // whole of standard error then shows that the hint is kept for banks that do begin with a header
  // row.
  dir.Write("b.txt", "Q\nA. a\nB. b\n");
  const ProgramResult plain = Vellicor(dir, Import("b.txt", "quiz"));
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err.find("CSV"), std::string::npos) << plain.err;
}

TEST(ImportTest, AnExistingFileIsKeptUnlessForceIsGiven) {
  TempDir dir;
  dir.Write("bank.csv", kWorkedCsv);
  // The content is no question file at all, so any write to it, even of a partial file, would show
  // in the comparison below.
  dir.Write("WORLD.TTF", "mine");
  const ProgramResult kept = Vellicor(dir, Import("bank.csv", "world"));
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "vellicor: import: WORLD.TTF exists; --force replaces it\n");
  EXPECT_EQ(dir.Read("WORLD.TTF"), "mine");
  // The full name with its extension must lead to the same file as "world" does, or --force would
  // have nothing to replace.
  std::vector<std::string> forced = Import("bank.csv", "WORLD.TTF");
  forced.emplace_back("--force");
  EXPECT_EQ(Vellicor(dir, forced).status, 0);
  EXPECT_EQ(dir.Read("WORLD.TTF"), kWorkedExampleFile);
  // A name the screens would refuse is refused here too.
  for (const char* name : {"toolongname", "my-quiz", "", "con"}) {
    SCOPED_TRACE(name);
    const ProgramResult refused = Vellicor(dir, Import("bank.csv", name));
    // Status 2 and not 1: the name is at fault, not the bank, which is the sound one used above.
    // The names are too long, hold a hyphen, are empty, or belong to a device.
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"WORLD.TTF", "bank.csv"}));
  }
}

std::string Text(char c, std::size_t n) { return std::string(n, c); }

// Questions at every limit the screens have.
std::vector<TypedQuestion> LimitQuestions() {
  // Question lines get 78 characters and answers 77, the last of them the byte 0x82. That byte
  // takes two in UTF-8, so an answer at the limit is 78 bytes long in a bank, and a limit counted
  // in bytes would wrongly refuse it. The comment lines are 77 characters for 0 to 9 and 78 for 10
  // to 15.
  std::vector<std::string> nine_lines, nine_answers, sixteen;
  for (int i = 0; i < 9; ++i) {
    nine_lines.push_back(Text(static_cast<char>('a' + i), 78));
    nine_answers.push_back(Text(static_cast<char>('A' + i), 76) + "\x82");
  }
  for (int i = 0; i < 16; ++i) sixteen.push_back(std::to_string(i) + Text('c', 76));
  // Copies the first n entries; n must not be larger than the list, as nothing checks it.
  auto first = [](const std::vector<std::string>& all, std::size_t n) {
    return std::vector<std::string>(all.begin(), all.begin() + n);
  };
  // The fields are question lines, answers, correct number and comment lines. The first three
  // questions sit at the limits or one below. The fourth has no text and a number, 2.5, above its
  // two answers that must still be accepted. The last holds lines that look like marks of the
  // file; its comment may begin with "q>" because that line is written behind "c>", whereas a
  // later comment line beginning so is refused. It must stay last, since both users of this list
  // drop it with pop_back.
  return {
      {nine_lines, nine_answers, "9", sixteen},
      {first(nine_lines, 8), first(nine_answers, 8), "3", first(sixteen, 15)},
      {first(nine_lines, 8), nine_answers, "1", {}},
      {{}, {"yes", "no"}, "2.5", {}},
      {{"caf\x82 na\x8bve \xe1\xf8", "\x01 typed", "  blanks  "}, {"\xe1", "\x9c 5"}, "1", {"x"}},
      {{"q>question text", "t>x", "a>2", "A. not an answer", "ANSWER: no"},
       {"1>a", "a>", "\"quoted\", and; more"},
       "2",
       {"q>", "b>z", "c>"}},
  };
}

// The CSV as spreadsheets read it: every column named in the header, a CRLF after each row,
// a field quoted only when it holds a separator, a quote, a line break or blanks at an end.
TEST(ExportTest, TheCsvHasItsShape) {
  TempDir dir;
  dir.Write("WORLD.TTF", kWorkedExampleFile);
  // The lead blank, the semicolon, the quote and the trailing blank are four separate reasons for
  // a quoted field; the semicolon counts although a comma separates the fields. The fourth answer
  // needs no quotes, and its byte 0x82 must come out as the two bytes of é in UTF-8.
  dir.Write("QUOTE.TTF", FileText({"t>T", "b>A", "q> lead", "1>a;b", "2>say \"hi\"", "3>tail ",
                                   "4>caf\x82", "a>4", "c>plain", "two"}));
  // All nine answer columns are present whatever a question uses, so three answers are followed by
  // six empty fields before the correct number.
  const std::string kHeaderRow =
      "question,answer 1,answer 2,answer 3,answer 4,answer 5,answer 6,answer 7,answer 8,answer "
      "9,correct,comment\r\n";
  struct Case {
    const char* file;
    std::string csv;
  };
  const Case kCases[] = {
      {"WORLD.TTF",
       kHeaderRow + "\"Which city is the capital\nof Australia?\",Sydney,Canberra,Melbourne,,,,,"
                    ",,2,\"Sydney and Melbourne are larger,\nbut neither is the capital.\"\r\n"
                    "How many legs has a spider?,six,eight,,,,,,,,2,\r\n"},
      {"QUOTE.TTF", kHeaderRow +
                        "\" lead\",\"a;b\",\"say \"\"hi\"\"\",\"tail \",caf\xC3\xA9,,,,,,4,"
                        "\"plain\ntwo\"\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // With --no-bom the output can be compared from its first byte, which is then the "q" of the
    // header.
    const ProgramResult result = Vellicor(dir, {"export", c.file, "--to", "csv", "--no-bom"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.csv);
    EXPECT_EQ(result.err, "");
  }
}

// The correct cell as the screens read a typed number, blanks around it dropped.
TEST(ImportTest, TheCorrectCellIsReadWithoutItsOuterBlanks) {
  // Every one of these must give "a>2". Letters count in either case, "2.0" is taken as 2, and "
  // 1.5" is rounded up to it. The last cell brings its own CSV quotes, so its blanks are part of
  // the field and must be dropped all the same.
  const char* const kCells[] = {"2", " 2 ", "b", " B", "B  ", "2.0", " 1.5", "\"  b\""};
  for (const char* cell : kCells) {
    SCOPED_TRACE(cell);
    TempDir dir;
    dir.Write("b.csv", std::string("question,answer 1,answer 2,correct\nq,a,b,") + cell + "\n");
    const ProgramResult result = Vellicor(dir, Import("b.csv", "quiz"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Read("QUIZ.TTF"),
              FileText({"t>World capitals", "b>Quiz club", "q>q", "1>a", "2>b", "a>2", "c>"}));
  }
}

TEST(ExportTest, WhatTheTextFormWouldReadOtherwiseIsAProblemAtItsLine) {
  struct Case {
    const char* what;
    std::vector<std::string> record;  // after the title and the author
    std::string err;                  // the first line of standard error
  };
  // Begins with the colon because each case puts the file and its line number in front.
  const std::string kLine =
      ": this question line cannot stand in the text form: it would read as a blank line, an "
      "answer or the ANSWER: line, or lose the blanks that end it\n";
  const Case kCases[] = {
      {"a question line that begins as a lower-case answer",
       {"q>Q", "b) two", "1>a", "2>b", "a>1", "c>"},
       "QUIZ.TTF:4" + kLine},
      {"a question line that ends in a blank",
       {"q>Q ", "1>a", "2>b", "a>1", "c>"},
       "QUIZ.TTF:3" + kLine},
      {"an answer that ends in a blank",
       {"q>Q", "1>a", "2>b ", "a>1", "c>"},
       "QUIZ.TTF:5: this answer cannot stand in the text form: it would lose the blanks that end "
       "it\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> lines = {"t>T", "b>A"};
    lines.insert(lines.end(), c.record.begin(), c.record.end());
    dir.Write("QUIZ.TTF", FileText(lines));
    const ProgramResult result = Vellicor(dir, {"export", "QUIZ.TTF", "--to", "text"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
  }
}

TEST(ExportTest, ExportThenImportGivesBackTheSameBytes) {
  TempDir dir;
  // Title and author are 78 characters long too. The CSV has no place for them, so the import
  // further down must be given the same two texts or the bytes would differ.
  const std::string limits = TypedFile(LimitQuestions(), Text('t', 78), Text('b', 78));
  dir.Write("QUIZ.TTF", limits);
  const ProgramResult csv = Vellicor(dir, {"export", "QUIZ.TTF", "--to", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  dir.Write("bank.csv", csv.out);
  const ProgramResult back = Vellicor(
      dir, {"import", "bank.csv", "--title", Text('t', 78), "--author", Text('b', 78), "again"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(dir.Read("AGAIN.TTF"), limits);

  // The text form holds no comment: a file without comments comes back whole through it.
  std::vector<TypedQuestion> without_comments = LimitQuestions();
  without_comments.pop_back();  // its question lines would read as an answer in that form
  // Nor do the blanks that end a line, which that form drops as the screens do not show them.
  const auto trimmed = [](std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  };
  // This has to come before the file is made. A line that ends in a blank would make the export
  // fail with status 1, and a comment would be missing from the file that comes back.
  for (TypedQuestion& question : without_comments) {
    question.comments.clear();
    for (std::string& line : question.lines) trimmed(line);
    for (std::string& answer : question.answers) trimmed(answer);
  }
  // Made without a title and an author, so the defaults of TypedFile have to agree with the "T"
  // and "A" given to the import below.
  const std::string plain = TypedFile(without_comments);
  dir.Write("PLAIN.TTF", plain);
  const ProgramResult text = Vellicor(dir, {"export", "PLAIN.TTF", "--to", "text"});
  ASSERT_EQ(text.status, 0) << text.err;
  dir.Write("bank.txt", text.out);
  ASSERT_EQ(Vellicor(dir, {"import", "bank.txt", "--title", "T", "--author", "A", "plain2"}).status,
            0);
  EXPECT_EQ(dir.Read("PLAIN2.TTF"), plain);
}

TEST(ExportTest, ImportWritesWhatTypingTheSameQuestionsWrites) {
  // The bank gives each question as far as it goes; the screens then ask once more, and an
  // empty ninth question line, ninth answer or sixteenth comment line counts.
  std::vector<TypedQuestion> typed = LimitQuestions();
  // The last question has an answer with quotes in it, and field below does not double quotes, so
  // its row would not be sound CSV.
  typed.pop_back();
  TempDir dir;
  std::string bank =
      "question,answer 1,answer 2,answer 3,answer 4,answer 5,answer 6,answer 7,"
      "answer 8,answer 9,correct,comment\n";
  // Joins the lines with line feeds inside one quoted field, so two lines "a" and "b" stay two
  // lines of one cell. An empty list gives a pair of quotes, which is an empty field.
  auto field = [](const std::vector<std::string>& lines) {
    std::string text = "\"";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
    return text + "\"";
  };
  // Turns the bytes of the question file into what a UTF-8 bank holds. The cast is needed because
  // char may be signed, and 0x82 would then be negative and match no branch. Other bytes pass
  // unchanged, so a new character above 127 in LimitQuestions needs a branch here, or the bank is
  // no longer UTF-8.
  auto utf8 = [](const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // The few characters above 127 used here, as UTF-8.
      if (byte == 0x82)
        out += "\xc3\xa9";
      else if (byte == 0x8b)
        out += "\xc3\xaf";
      else if (byte == 0xe1)
        out += "\xc3\x9f";
      else if (byte == 0xf8)
        out += "\xc2\xb0";
      else if (byte == 0x9c)
        out += "\xc2\xa3";
      else
        out += c;
    }
    return out;
  };
  for (const TypedQuestion& q : typed) {
    std::vector<std::string> lines;
    for (const std::string& line : q.lines) lines.push_back(utf8(line));
    bank += field(lines);
    // Runs over all nine columns and not just the answers there are: the missing ones become empty
    // fields, which keeps the number and the comment under their headings.
    for (std::size_t k = 0; k < 9; ++k) {
      bank += ',';
      if (k < q.answers.size()) bank += field({utf8(q.answers[k])});
    }
    // The number goes in as typed, "2.5" included. The comments are not passed through utf8, which
    // holds as long as those left in the list are plain ASCII.
    bank.append(",").append(q.number).append(",").append(field(q.comments)).append("\r\n");
  }
  dir.Write("bank.csv", bank);
  ASSERT_EQ(Vellicor(dir, {"import", "bank.csv", "--title", "T", "--author", "A", "bank"}).status,
            0);
  EXPECT_EQ(dir.Read("BANK.TTF"), TypedFile(typed));
}

}  // namespace
}  // namespace vellicor::testing

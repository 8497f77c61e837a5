// vellicor import of banks as authors' tools write them, through the built program run as a
// process: encodings, separators, other templates' names, typographic punctuation, the text
// form as people type it, and what it says where it cannot take a bank.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/commands_run.h"

namespace vellicor::testing {
namespace {

// The same questions in every encoding and with every separator that Python's csv module
// writes, as LibreOffice and Excel write them: the Unicode ones with their byte-order mark.
const char kEveryToolScript[] = R"(
import csv, sys
folder = sys.argv[1]
header = ['question', 'answer 1', 'answer 2', 'answer 3', 'correct', 'comment']
rows = [
    ['O\u00f9 est le caf\u00e9?', 'Z\u00fcrich', 'M\u00e1laga', 'N\u00eemes', '2', '\u00f1 \u00bd \u00a3'],
    ['Two\nlines', 'one; two', 'a\ttab? no', 'say "hi"', 'C', 'c1\nc2'],
]
rows[1][2] = 'no tab'
for encoding, mark in [('utf-8', ''), ('utf-8-sig', ''), ('utf-16', ''), ('utf-16-le', '\ufeff'),
                       ('utf-16-be', '\ufeff'), ('cp1252', ''), ('latin-1', '')]:
    for separator, name in [(',', 'comma'), (';', 'semicolon'), ('\t', 'tab')]:
        path = '%s/%s_%s.csv' % (folder, encoding, name)
        with open(path, 'w', newline='', encoding=encoding) as out:
            out.write(mark)
            writer = csv.writer(out, delimiter=separator, lineterminator='\r\n')
            writer.writerow(header)
            writer.writerows(rows)
        print(path)
)";

// The --encoding that the README gives for a bank in that encoding; none for UTF-8 and for
// the encodings with a byte-order mark.
std::vector<std::string> EncodingFor(const std::string& bank) {
  // The slash and the underscore hold the match to the start of the file name, which the script
  // builds from the encoding, "_" and the separator's name: a path ending in "/cp1252_comma.csv"
  // gives windows-1252. The names searched for are those the script gives Python, the ones
  // returned are those the import takes.
  if (bank.find("/cp1252_") != std::string::npos) return {"--encoding", "windows-1252"};
  if (bank.find("/latin-1_") != std::string::npos) return {"--encoding", "latin-1"};
  return {};
}

// What both tests of these banks expect, in the bytes of the PC character set: `é` is \x82 and `ü`
// is \x81. The correct answer "2" gives "a>2" and the letter "C" gives "a>3". A line break inside
// a field goes on as a line without a prefix, so "Two\nlines" stands as "q>Two" and then "lines".
const std::string kEveryToolFile =
    FileText({"t>T", "b>A", "q>O\x97 est le caf\x82?", "1>Z\x81rich", "2>M\xA0laga", "3>N\x8Cmes",
              "a>2", "c>\xA4 \xAB \x9C", "q>Two", "lines", "1>one; two", "2>no tab", "3>say \"hi\"",
              "a>3", "c>c1", "c2"});

// The banks that kEveryToolScript writes into the folder, one path a line.
std::vector<std::string> WriteEveryToolBank(const TempDir& dir) {
  dir.Write("write.py", kEveryToolScript);
  // The script puts the folder it is given before each file name, so every path it prints holds
  // the "/" that EncodingFor looks for.
  const ProgramResult python = RunProgramIn(dir.path(), {PYTHON3_PATH, "write.py", dir.path()});
  // An ASSERT returns without a value and cannot stand in a function that gives one back. A failed
  // script is therefore only recorded here, and the tests check for themselves that the banks they
  // need are there.
  EXPECT_EQ(python.status, 0) << python.err;
  std::vector<std::string> banks;
  // print ends each path with a newline, so end + 1 is the start of the next path and, after the
  // last one, the size of the output, which ends the loop.
  for (std::size_t at = 0; at < python.out.size();) {
    const std::size_t end = python.out.find('\n', at);
    banks.push_back(python.out.substr(at, end - at));
    at = end + 1;
  }
  return banks;
}

// The LibreOffice that the build found, or the one VELLICOR_SOFFICE names (a stand-in, to
// see this test fail when LibreOffice exports nothing).
std::string LibreOffice() {
  const char* named = std::getenv("VELLICOR_SOFFICE");
  // A variable that is set but empty counts as not set.
  return named != nullptr && *named != '\0' ? named : SOFFICE_PATH;
}

// Every bank is imported in the same folder and the whole of QUIZ.TTF is compared after each.
// Standard error must stay empty as well: these questions hold nothing that the import has to
// replace, wrap or complain about.
TEST(ImportTest, TheSameQuestionsSavedInEveryEncodingAndSeparatorGiveTheSameFile) {
  TempDir dir;
  const std::vector<std::string> banks = WriteEveryToolBank(dir);
  for (const std::string& bank : banks) {
    SCOPED_TRACE(bank);
    std::vector<std::string> arguments = Import(bank, EncodingFor(bank));
    // Put in ahead of the last argument, which keeps its place at the end. It is needed because
    // the QUIZ.TTF of the round before still lies in the folder.
    arguments.insert(arguments.end() - 1, "--force");
    const ProgramResult result = Vellicor(dir, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kEveryToolFile);
  }
  // 7 encodings times 3 separators. Without this count a script that printed no path would leave
  // the loop above with nothing to check.
  EXPECT_EQ(banks.size(), 21U);
}

TEST(ImportTest, TheSameQuestionsSavedByLibreOfficeInEveryCharacterSetAndSeparatorGiveTheSameFile) {
  // The same bank through LibreOffice's own CSV export in each character set (its numbers:
  // 76 UTF-8, 65535 UTF-16, 1 Windows-1252, 12 Latin-1) and separator. Its profile lies in
  // the test's folder, so that tests run at once never share one.
  TempDir dir;
  // The paths are not needed here: LibreOffice reads utf-8_comma.csv alone and writes the other
  // forms itself. The check on the next line stops the test if the script did not get that far.
  WriteEveryToolBank(dir);
  ASSERT_TRUE(dir.Exists("utf-8_comma.csv"));
  // A character set by LibreOffice's number, with the options that the import needs to read it.
  // UTF-8 and UTF-16 have none, so the import has to recognise these two by itself.
  struct Saved {
    const char* character_set;
    std::vector<std::string> encoding;
  };
  const Saved kSaved[] = {{"76", {}},
                          {"65535", {}},
                          {"1", {"--encoding", "windows-1252"}},
                          {"12", {"--encoding", "latin-1"}}};
  for (const Saved& saved : kSaved) {
    // The separators as character codes, the way LibreOffice's CSV filter takes them: comma,
    // semicolon and tab.
    for (const char* separator : {"44", "59", "9"}) {
      SCOPED_TRACE(std::string("LibreOffice ") + saved.character_set + " " + separator);
      // LibreOffice names its output after the input, so each of the 12 exports would be called
      // utf-8_comma.csv. A folder for each, as "lo76_44", keeps a file left by an earlier round
      // from passing for this round's export.
      const std::string out = std::string("lo") + saved.character_set + "_" + separator;
      // Both filters take the separator, the quote character (34 is the double quote), the
      // character set and the first line to read, in that order. The input is always comma and
      // UTF-8, "44,34,76,1"; an export with semicolons in Latin-1 has "59,34,12,1".
      const ProgramResult office = RunProgramIn(
          dir.path(), {LibreOffice(), "-env:UserInstallation=file://" + dir.path() + "/profile",
                       "--headless", "--infilter=CSV:44,34,76,1", "--convert-to",
                       std::string("csv:Text - txt - csv (StarCalc):") + separator + ",34," +
                           saved.character_set + ",1",
                       "--outdir", dir.path() + "/" + out, dir.path() + "/utf-8_comma.csv"});
      ASSERT_EQ(office.status, 0) << office.err;
      // An exit status of 0 does not prove that a file was written, so the file is looked for as
      // well, and what LibreOffice said is shown when it is missing.
      ASSERT_TRUE(dir.Exists(out + "/utf-8_comma.csv")) << "LibreOffice exported nothing:\n"
                                                        << office.out << office.err;
      std::vector<std::string> arguments = Import(out + "/utf-8_comma.csv", saved.encoding);
      arguments.insert(arguments.end() - 1, "--force");
      const ProgramResult result = Vellicor(dir, arguments);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("QUIZ.TTF"), kEveryToolFile);
    }
  }
}

// Each case has a folder of its own and must succeed with exactly the expected standard error,
// which is empty unless the import changed or wrapped some text. A new kind of replacement
// therefore shows up here as a changed message even where the file stays the same.
TEST(ImportTest, BanksAsAuthorsToolsAndHandsWriteThemAreTaken) {
  struct Case {
    const char* what;
    std::string bank, content;
    std::vector<std::string> options;
    std::vector<std::string> questions;  // the file's lines after its title and author
    std::string err;
  };
  // Shared by the cases whose question is the same, so that they differ only in how the bank is
  // written.
  const std::string k2 = "q>Capital of France?";
  // In the first case " Paris " loses its blanks and matches the second answer, hence "a>2"; a
  // bank without a comment still gets an empty "c>" line. In the third, the 3 curly quotes are the
  // pair around the word and the apostrophe in "it's", and the no-break space is kept as \xFF and
  // not counted as replaced. The literals there are split because a \x escape takes in every hex
  // digit after it, as the "b" of "b,c". The wrapped question breaks after 67 characters, since
  // the next word would make 79.
  const Case kCases[] = {
      {"another template's names, the correct answer as its text",
       "b.csv",
       "Question,Option A, option b ,OPTION C,Answer,Explanation\n"
       "Capital of France?,Lyon,Paris,Nice, Paris ,on the Seine\n",
       {},
       {k2, "1>Lyon", "2>Paris", "3>Nice", "a>2", "c>on the Seine"},
       ""},
      {"a sep= line, CR alone ending the lines",
       "b.csv",
       "sep=;\rquestion;choice 1;choice 2;correct option\rCapital of France?;Paris;Lyon;a\r",
       {},
       {k2, "1>Paris", "2>Lyon", "a>1", "c>"},
       ""},
      {"typographic punctuation made plain and a decomposed letter composed",
       "b.csv",
       "question,answer 1,answer 2,correct\n"
       "\xE2\x80\x9C"
       "Caf"
       "e\xCC\x81\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s\xE2\x80\xA6,"
       "a\xE2\x80\x89"
       "b,c\xC2\xAD"
       "d\xC2\xA0,1\n",
       {},
       {"q>\"Caf\x82\" - it's...", "1>a b", "2>cd\xFF", "a>1", "c>"},
       "vellicor: import: b.csv: replaced 3 curly quotes, 1 dash, 1 ellipsis, 1 special space; "
       "dropped 1 soft hyphen; composed 1 accented letter\n"},
      {"the text form as typed: no blank lines, lower case, indented, blanks at the ends",
       "b.txt",
       "Capital of France? \t\n  a) Paris\n  B. Lyon  \nanswer: a\nSecond?\r\na. x\rb) y\t\r"
       "ANSWER:  B \r",
       {},
       {k2, "1>Paris", "2>Lyon", "a>1", "c>", "q>Second?", "1>x", "2>y", "a>2", "c>"},
       ""},
      {"a question and a comment longer than a line, wrapped at blanks as an author goes on",
       "b.csv",
       "question,answer 1,answer 2,correct,comment\n"
       "\"Which of these painters, all of them born in the Netherlands in the seventeenth "
       "century, painted The Night Watch, now in Amsterdam?\",Rembrandt,Vermeer,1,"
       "Rembrandt painted it in 1642 for the civic militia of Amsterdam; it hangs in the "
       "Rijksmuseum.\n",
       {},
       {"q>Which of these painters, all of them born in the Netherlands in the",
        "seventeenth century, painted The Night Watch, now in Amsterdam?", "1>Rembrandt",
        "2>Vermeer", "a>1",
        "c>Rembrandt painted it in 1642 for the civic militia of Amsterdam; it hangs in",
        "the Rijksmuseum."},
       "vellicor: import: b.csv: 2 texts longer than a line wrapped onto the next lines\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.bank, c.content);
    const ProgramResult result = Vellicor(dir, Import(c.bank, c.options));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.err);
    // The title and the author come first in every file, so the cases list only what follows them.
    std::vector<std::string> lines = {"t>T", "b>A"};
    lines.insert(lines.end(), c.questions.begin(), c.questions.end());
    EXPECT_EQ(dir.Read("QUIZ.TTF"), FileText(lines));
  }
}

// Each case compares the whole of standard error, so the wording, the order of the messages and
// the count at the end are all held fixed. The status tells the two kinds of failure apart: 2 for
// a wrong option on the command line, 1 for a bank that cannot be taken.
TEST(ImportTest, WhatCannotBeTakenSaysWhereAndWhatToDo) {
  const std::string kHeader = "question,answer 1,answer 2,correct\n";
  struct Case {
    const char* what;
    std::string bank, content;
    std::vector<std::string> options;
    std::string err;  // the whole of standard error
    int status;
  };
  // Fits only a bank named b.csv with one problem; the cases with another name or count spell the
  // line out.
  const std::string kNotWritten = "vellicor: import: QUIZ.TTF not written: 1 problem in b.csv\n";
  const std::string kNoForm = " has no form in the PC character set\n";
  // The UTF-32 and UTF-16 banks are built with their lengths, 8 and 6 bytes, because a string made
  // from a bare literal would end at its first NUL. The limit of 77 is checked after punctuation
  // is made plain: 75 letters and an ellipsis are 76 characters in the bank but 78 once it is
  // three dots. A header parted by `|` is one unknown column and three missing ones, hence 4
  // problems.
  const Case kCases[] = {
      {"an encoding not known",
       "b.csv",
       kHeader + "q,a,b,1\n",
       {"--encoding", "ebcdic"},
       "vellicor: import: --encoding takes utf-8, utf-16, utf-16le, utf-16be, windows-1252, "
       "latin-1, cp437, mac-roman, not 'ebcdic'; see 'vellicor --help'\n",
       2},
      {"UTF-32",
       "b.csv",
       std::string("\xFF\xFE\0\0q\0\0\0", 8),
       {},
       "b.csv:1: the bank is in UTF-32 (little-endian), which is not read; save it as UTF-8 or "
       "UTF-16\n" +
           kNotWritten,
       1},
      {"UTF-16 without its mark",
       "b.csv",
       std::string("q\0u\0e\0", 6),
       {},
       "b.csv:1: the bank looks like UTF-16 without a byte-order mark (a NUL beside every "
       "letter); give --encoding utf-16le, or save it as UTF-8\n" +
           kNotWritten,
       1},
      {"bytes not UTF-8, once a line",
       "b.csv",
       kHeader + "q\xE9,a\xE9,b,1\nq,a,b\xFF,1\n",
       {},
       "b.csv:2: column 2: byte 0xE9 is not UTF-8; if the bank was saved by Excel as \"CSV\", "
       "give --encoding windows-1252, or save it as \"CSV UTF-8\"\n"
       "b.csv:3: column 6: byte 0xFF is not UTF-8; if the bank was saved by Excel as \"CSV\", "
       "give --encoding windows-1252, or save it as \"CSV UTF-8\"\n"
       "vellicor: import: QUIZ.TTF not written: 2 problems in b.csv\n",
       1},
      {"bytes not UTF-8 in a form that no spreadsheet saves",
       "b.gift",
       "Caf\xE9? {=a ~b}\n",
       {},
       "b.gift:1: column 4: byte 0xE9 is not UTF-8; give the bank's own --encoding (utf-8, "
       "utf-16, utf-16le, utf-16be, windows-1252, latin-1, cp437, mac-roman), or save it as "
       "UTF-8\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in b.gift\n",
       1},
      {"a header row parted by a character that is no separator",
       "b.csv",
       "question|answer 1|answer 2|correct\nq|a|b|1\n",
       {},
       "b.csv:1: unknown column \"question|answer 1|answer 2|correct\"; the columns taken: "
       "question, answer 1 to answer 9 (also answer A to I, option 1 to 9 or A to I, choice 1 "
       "to 9 or A to I), correct (also correct answer, correct option, right answer, answer), "
       "comment (also explanation, note, notes, feedback); `|` parts no columns: the "
       "separators taken are a comma, a semicolon and a tab\n"
       "b.csv:1: no column \"answer 1\"\nb.csv:1: no column \"answer 2\"\n"
       "b.csv:1: no column \"correct\"\n"
       "vellicor: import: QUIZ.TTF not written: 4 problems in b.csv\n",
       1},
      {"letters without a form, once a line, at their column on the bank's line",
       "b.csv",
       kHeader + "\xC5\x81\xC3\xB3"
                 "d\xC5\xBA?,a,b,1\n\xC3\xA9,\xC3\xBC,Z\xC5\x82\xE2\x82\xAC,1\n"
                 "\"\xE2\x80\x9C"
                 "e\xCC\x81\xE2\x80\x9D \xC5\x82\",a,b,1\n",
       {},
       "b.csv:2: `\xC5\x81` (U+0141) at line 2, column 1" + kNoForm +
           "b.csv:3: `\xC5\x82` (U+0142) at line 3, column 6" + kNoForm +
           "b.csv:4: `\xC5\x82` (U+0142) at line 4, column 7" + kNoForm +
           "vellicor: import: b.csv: replaced 2 curly quotes; composed 1 accented letter\n"
           "vellicor: import: QUIZ.TTF not written: 3 problems in b.csv\n",
       1},
      {"a letter without a form in the text form, behind an answer's letter",
       "b.txt",
       "Q\n  a) \xC5\x81o\xC5\x9B\nb) y\nANSWER: A\n",
       {},
       "b.txt:2: `\xC5\x81` (U+0141) at line 2, column 6" + kNoForm +
           "vellicor: import: QUIZ.TTF not written: 1 problem in b.txt\n",
       1},
      {"typographic punctuation refused when strict",
       "b.csv",
       kHeader + "q \xE2\x80\x9Cx\xE2\x80\x9D,a,b,1\n",
       {"--strict"},
       "b.csv:2: `\xE2\x80\x9C` (U+201C) at line 2, column 3" + kNoForm + kNotWritten,
       1},
      {"an answer longer than a line, which cannot wrap",
       "b.csv",
       kHeader + "q," + std::string(40, 'a') + " " + std::string(40, 'b') + ",b,1\n",
       {},
       "b.csv:2: answer longer than 77 characters\n" + kNotWritten,
       1},
      {"a line too long for the screens once its ellipsis is plain",
       "b.csv",
       kHeader + "q," + std::string(75, 'a') + "\xE2\x80\xA6,b,1\n",
       {},
       "b.csv:2: answer longer than 77 characters\n"
       "vellicor: import: b.csv: replaced 1 ellipsis\n" +
           kNotWritten,
       1},
      {"a correct answer that is the text of two answers",
       "b.csv",
       kHeader + "q,same,same,same\n",
       {},
       "b.csv:2: correct answer \"same\" is the text of more than one answer: give a number 1-2, "
       "a letter A-B or the text of one answer\n" +
           kNotWritten,
       1},
      {"\"answer\" alone beside answers named by that word",
       "b.csv",
       "question,answer 1,answer 2,answer\nq,a,b,1\n",
       {},
       "b.csv:1: unknown column \"answer\"; the columns taken: question, answer 1 to answer 9 "
       "(also answer A to I, option 1 to 9 or A to I, choice 1 to 9 or A to I), correct (also "
       "correct answer, correct option, right answer, answer), comment (also explanation, note, "
       "notes, feedback)\nb.csv:1: no column \"correct\"\n"
       "vellicor: import: QUIZ.TTF not written: 2 problems in b.csv\n",
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.bank, c.content);
    const ProgramResult result = Vellicor(dir, Import(c.bank, c.options));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    // The bank is still the only file in the folder: a refused import leaves neither a QUIZ.TTF
    // nor a partly written file behind.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.bank});
  }
}

// Checks the mark in both directions, written by the export and skipped by the import, and then
// the two ways of asking for it that are refused.
TEST(ExportTest, ACsvExportForSpreadsheetsBeginsWithAByteOrderMarkWhenAsked) {
  TempDir dir;
  dir.Write("b.csv", "question,answer 1,answer 2,correct\nq,a,b,1\n");
  // Everything below reads QUIZ.TTF, so the test stops here if it was not made.
  ASSERT_EQ(Vellicor(dir, Import("b.csv")).status, 0);
  const std::string mark = "\xEF\xBB\xBF";
  // The export writes all nine answer columns however many a question has. With answers "a" and
  // "b", seven empty fields come before the correct answer's number, and the empty comment leaves
  // a comma at the end.
  const std::string rows =
      "question,answer 1,answer 2,answer 3,answer 4,answer 5,answer 6,"
      "answer 7,answer 8,answer 9,correct,comment\r\nq,a,b,,,,,,,,1,\r\n";
  // The Windows program marks its CSV unless told not to.
  const char* chosen = std::getenv("VELLICOR_PROGRAM");
  // The null check has to come first, as a std::string cannot be made from a null pointer. Without
  // the variable the default without a mark is expected.
  const bool windows = chosen != nullptr && std::string(chosen).ends_with("-under-wine");
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  // The last case gives neither option and so tests the default, which depends on the program
  // under test.
  const Case kCases[] = {
      {{"--bom"}, mark + rows}, {{"--no-bom"}, rows}, {{}, windows ? mark + rows : rows}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options.front());
    std::vector<std::string> arguments = {"export", "QUIZ.TTF", "--to", "csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = Vellicor(dir, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  // What the import reads back of it, the mark skipped.
  dir.Write("back.csv", mark + rows);
  // The title and author have to be the same as in the first import for the two files to be equal
  // byte for byte. The name "back" becomes BACK.TTF.
  const ProgramResult back =
      Vellicor(dir, {"import", "back.csv", "--title", "T", "--author", "A", "back"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(dir.Read("BACK.TTF"), dir.Read("QUIZ.TTF"));

  // Options that contradict each other, or that do not belong to the form asked for, are mistakes
  // of the command line and give status 2, even though QUIZ.TTF itself is fine.
  const ProgramResult both =
      Vellicor(dir, {"export", "QUIZ.TTF", "--to", "csv", "--bom", "--no-bom"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err, "vellicor: export: --bom or --no-bom, not both; see 'vellicor --help'\n");
  const ProgramResult text = Vellicor(dir, {"export", "QUIZ.TTF", "--to", "text", "--bom"});
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.err,
            "vellicor: export: --bom and --no-bom are for --to csv; see 'vellicor --help'\n");
}

}  // namespace

// One bank of each form with a faulty question between two sound ones: the sound ones are
// written, the faulty one told at its place with why and counted, and the status is 0.
TEST(ImportTest, SkipFaultyWritesTheSoundQuestionsOfEveryForm) {
  // The three questions are the same in each form but for the fault, which is of a kind that the
  // form allows. So one expected file serves every case.
  struct Case {
    const char* bank;
    std::string content;
    std::string problem;  // the faulty question's, at its place
  };
  const Case kCases[] = {
      {"b.csv", "question,answer 1,answer 2,correct\nOne?,a,b,1\nBad?,a,b,7\nTwo?,c,d,2\n",
       "b.csv:3: correct answer \"7\" names no answer and is the text of none: give a number "
       "1-2, a letter A-B or the text of one answer\n"},
      {"b.txt",
       "One?\nA. a\nB. b\nANSWER: A\n\nBad?\nA. a\nC. b\nANSWER: A\n\nTwo?\nA. c\nB. d\nANSWER: "
       "B\n",
       "b.txt:8: answer C where answer B should come\n"},
      {"b.gift", "One? {=a ~b}\n\nBad? {~%50%a ~%50%b}\n\nTwo? {~c =d}\n",
       "b.gift:3: a game answer is right or wrong: mark one answer with = and the others with ~\n"},
      {"b.json",
       "[{\"question\": \"One?\", \"answers\": [\"a\", \"b\"], \"correct\": 1},\n"
       " {\"question\": \"Bad?\", \"answers\": [\"a\"], \"correct\": 1},\n"
       " {\"question\": \"Two?\", \"answers\": [\"c\", \"d\"], \"correct\": 2}]\n",
       "b.json:2: question 2, \"answers\": fewer than 2 answers\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bank);
    TempDir dir;
    dir.Write(c.bank, c.content);
    const ProgramResult result = Vellicor(dir, Import(c.bank, {"--skip-faulty"}));
    EXPECT_EQ(result.status, 0) << result.err;
    // The faulty question is told first and the count of those left out comes after it; what was
    // written goes to standard output instead.
    EXPECT_EQ(result.err, c.problem + "vellicor: import: 1 of 3 questions left out\n");
    EXPECT_EQ(result.out, "QUIZ.TTF: 2 questions\n");
    EXPECT_EQ(dir.Read("QUIZ.TTF"), FileText({"t>T", "b>A", "q>One?", "1>a", "2>b", "a>1", "c>",
                                              "q>Two?", "1>c", "2>d", "a>2", "c>"}));
    // Without it nothing is written.
    const ProgramResult strict = Vellicor(dir, Import(c.bank, {"--force"}));
    // "--force" is given so that the QUIZ.TTF of the run before cannot be the reason for the
    // refusal. That file is still there, and the faulty question must not have got into it.
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(dir.Read("QUIZ.TTF").find("q>Bad?"), std::string::npos);
  }
}

// Leaving questions out helps only where a sound one remains and the fault belongs to a single
// question. A missing column or a broken file concerns the whole bank and still fails with status
// 1.
TEST(ImportTest, SkipFaultyStillRefusesABankWithoutASoundQuestionOrWithAProblemOfNone) {
  struct Case {
    const char* what;
    std::string bank, content, err;
  };
  // With every question faulty, the count of those left out is still told before the refusal. The
  // header case has no such line, because its problem is not one of a question.
  const Case kCases[] = {
      {"every question faulty", "b.csv", "question,answer 1,answer 2,correct\nq,a,b,7\n",
       "b.csv:2: correct answer \"7\" names no answer and is the text of none: give a number "
       "1-2, a letter A-B or the text of one answer\n"
       "vellicor: import: 1 of 1 question left out\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in b.csv\n"},
      {"a header row that names no correct column", "b.csv", "question,answer 1,answer 2\nq,a,b\n",
       "b.csv:1: no column \"correct\"\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in b.csv\n"},
      {"JSON that ends in the middle", "b.json",
       "[{\"question\": \"One?\", \"answers\": [\"a\", \"b\"], \"correct\": 1},\n {\"question\"",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.bank, c.content);
    const ProgramResult result = Vellicor(dir, Import(c.bank, {"--skip-faulty"}));
    EXPECT_EQ(result.status, 1);
    // An empty text marks the case whose message is not compared, the JSON cut off in the middle;
    // its status and the folder are still checked.
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    // Nothing may be written in these cases, not even a file with a title and no questions.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.bank});
  }
}

}  // namespace vellicor::testing

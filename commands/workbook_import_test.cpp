// vellicor import of workbooks through the built program run as a process: the workbooks that
// LibreOffice saves give the file of the CSV it saves from the same sheet, problems are named
// by sheet and cell, and what is no workbook is one line and status 1.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "banks/zip_maker_test.h"
#include "testing/commands_run.h"

namespace vellicor::testing {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELLICOR_SOURCE_DIR) + "/banks/testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// QUIZ.TTF as the bank gives it, or empty where the import fails.
std::string Imported(const TempDir& dir, const std::string& bank,
                     const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = Import(bank, more);
  arguments.insert(arguments.end() - 1, "--force");
  const ProgramResult result = Vellicor(dir, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.status == 0 ? dir.Read("QUIZ.TTF") : "";
}

TEST(WorkbookImportTest, WorkbooksSavedByLibreOfficeGiveTheFileOfTheirCsv) {
  TempDir dir;
  for (const char* name : {"quiz.csv", "quiz.xlsx", "quiz.ods"}) dir.Write(name, Fixture(name));
  for (const bool shuffle : {false, true}) {
    const std::vector<std::string> more =
        shuffle ? std::vector<std::string>{"--shuffle"} : std::vector<std::string>{};
    const std::string from_csv = Imported(dir, "quiz.csv", more);
    ASSERT_NE(from_csv, "");
    for (const std::string form : {"xlsx", "ods"}) {
      SCOPED_TRACE(form + (shuffle ? " shuffled" : ""));
      EXPECT_EQ(Imported(dir, "quiz." + form, more), from_csv);
      // By what it holds, whatever its name; from standard input when --from names it.
      dir.Write("quiz_" + form + ".csv", dir.Read("quiz." + form));
      EXPECT_EQ(Imported(dir, "quiz_" + form + ".csv", more), from_csv);
      const ProgramResult result =
          VellicorInShell(dir, "\"$0\" import - --title T --author A --force --from " + form +
                                   (shuffle ? " --shuffle" : "") + " quiz <quiz." + form);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("QUIZ.TTF"), from_csv);
    }
  }
  // A quiz template: its title rows, its long names, its columns that a question file has no
  // place for, each told once.
  for (const char* name : {"template.csv", "template.xlsx", "template.ods"}) {
    SCOPED_TRACE(name);
    dir.Write(name, Fixture(name));
    const ProgramResult result = Vellicor(dir, Import(name, {"--force"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "QUIZ.TTF: 3 questions\n");
    EXPECT_EQ(result.err, "vellicor: import: " + std::string(name) +
                              ": the column \"Time limit (sec) \xE2\x80\x93 5, 10, 20, 30, 60, "
                              "...\" is left out\nvellicor: import: " +
                              name + ": the column \"Image link\" is left out\n");
    EXPECT_EQ(dir.Read("QUIZ.TTF"), FileText({"t>T",
                                              "b>A",
                                              "q>Which planet is the largest?",
                                              "1>Mars",
                                              "2>Jupiter",
                                              "3>Venus",
                                              "a>2",
                                              "c>",
                                              "q>How many sides has a hexagon?",
                                              "1>5",
                                              "2>6",
                                              "3>8",
                                              "4>10",
                                              "a>2",
                                              "c>",
                                              "q>Which is a fruit?",
                                              "1>Tomato",
                                              "2>Potato",
                                              "a>1",
                                              "c>"}));
  }
  // Another sheet by its name.
  for (const char* name : {"quiz.xlsx", "quiz.ods"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Imported(dir, name, {"--sheet", "Second sheet"}),
              FileText({"t>T", "b>A", "q>Second?", "1>yes", "2>no", "a>1", "c>"}));
  }
}

TEST(WorkbookImportTest, EveryProblemNamesItsSheetAndCell) {
  TempDir dir;
  for (const std::string name : {"problems.xlsx", "problems.ods"}) {
    SCOPED_TRACE(name);
    dir.Write(name, Fixture(name));
    const ProgramResult result = Vellicor(dir, Import(name));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, name + ": Questions!B2: B2 holds a date: format the column as text\n" +
                              name +
                              ": Questions!C2: C2 holds a time: format the column as text\n" +
                              name + ": Questions!C3: answer longer than 77 characters\n" + name +
                              ": Questions!B4: B4 holds an error value: correct its formula or "
                              "type the text\nvellicor: import: QUIZ.TTF not written: 4 problems "
                              "in " +
                              name + "\n");
    EXPECT_FALSE(dir.Exists("QUIZ.TTF"));
  }
  dir.Write("quiz.ods", Fixture("quiz.ods"));
  const ProgramResult missing = Vellicor(dir, Import("quiz.ods", {"--sheet", "Third"}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "vellicor: quiz.ods: no sheet \"Third\"; the sheets: Questions, Second sheet\n");
  // A sheet named for a bank that is no workbook is a mistake of the command line.
  dir.Write("quiz.csv", Fixture("quiz.csv"));
  const ProgramResult no_workbook = Vellicor(dir, Import("quiz.csv", {"--sheet", "Questions"}));
  EXPECT_EQ(no_workbook.status, 2);
  EXPECT_EQ(no_workbook.err,
            "vellicor: import: --sheet names a workbook's sheet, and quiz.csv is no workbook; see "
            "'vellicor --help'\n");
  EXPECT_FALSE(dir.Exists("QUIZ.TTF"));
}

TEST(WorkbookImportTest, WhatIsNoWorkbookIsOneLineAndStatusOne) {
  const std::string ole =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4096, '\x01');
  std::string encrypted = ole;
  encrypted.replace(1024, 32, std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
  const std::string save = "save it as .xlsx, .ods or CSV UTF-8";
  struct Case {
    const char* bank;
    std::string bytes;
    std::vector<std::string> more;
    std::string err;
  };
  const Case kCases[] = {
      {"old.xls",
       ole,
       {},
       "an Excel 97-2003 workbook (.xls) or another old binary Office file, which is not read: " +
           save},
      // Named as a bank of text, it is still no text.
      {"old.csv",
       ole,
       {},
       "an Excel 97-2003 workbook (.xls) or another old binary Office file, which is not read: " +
           save},
      {"secret.xlsx",
       encrypted,
       {},
       "an encrypted (password-protected) workbook, which cannot be read: save it without a "
       "password, as .xlsx, .ods or CSV UTF-8"},
      {"quiz.numbers",
       MadeZip({{"Index/Document.iwa", "x"}}),
       {},
       "a Numbers workbook, which is not read: export it as .xlsx or CSV UTF-8"},
      {"bank.txt",
       MadeZip({{"bank.csv", "question,answer 1,answer 2,correct\n"}}),
       {},
       "a ZIP archive that holds no workbook: give the .xlsx or .ods itself, or save the sheet "
       "as CSV UTF-8"},
      {"bank.xlsx",
       "question,answer 1,answer 2,correct\nQ?,a,b,1\n",
       {},
       "no workbook (not a ZIP archive): give the .xlsx or .ods itself, or " + save},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bank);
    TempDir dir;
    dir.Write(c.bank, c.bytes);
    const ProgramResult result = Vellicor(dir, Import(c.bank, c.more));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vellicor: " + std::string(c.bank) + ": " + c.err + "\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.bank});
  }
}

}  // namespace
}  // namespace vellicor::testing

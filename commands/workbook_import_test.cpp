// vellicor import of workbooks through the built program run as a process: the workbooks that
// LibreOffice saves give the file of the CSV it saves from the same sheet, problems are named
// by sheet and cell, and what is no workbook is one line and status 1.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "banks/zip_maker_test.h"
#include "testing/commands_run.h"
#include "testing/sanitizers.h"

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
  // Pictures as LibreOffice anchors them at cells: one where an answer should be, one in a
  // column the bank leaves out.
  for (const std::string name : {"pictures.xlsx", "pictures.ods"}) {
    SCOPED_TRACE(name);
    dir.Write(name, Fixture(name));
    const ProgramResult result = Vellicor(dir, Import(name));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vellicor: import: " + name + ": the column \"Image\" is left out\n" +
                              name +
                              ": Questions!C2: C2 holds an image: give the answer as text\n" +
                              name + ": Questions!A2: fewer than 2 answers\n" + name +
                              ": Questions!D2: correct answer \"2\" names no answer and is the "
                              "text of none: give a number 1-1, a letter A-A or the text of one "
                              "answer\nvellicor: import: QUIZ.TTF not written: 3 problems in " +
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
      // A bank in XML is Moodle XML; the XML that other programs save is told for what it is.
      {"quiz.xml",
       Fixture("quiz.fods"),
       {},
       "a flat OpenDocument spreadsheet (.fods), which is not read: save the sheet as .xlsx, "
       ".ods or CSV UTF-8"},
      {"quiz.xml",
       "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
       "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
       "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
       "ss:Name=\"Questions\"><Table><Row><Cell><Data ss:Type=\"String\">question</Data></Cell>"
       "</Row></Table></Worksheet></Workbook>\n",
       {},
       "an XML Spreadsheet 2003 (a workbook saved as XML), which is not read: save the sheet as "
       ".xlsx, .ods or CSV UTF-8"},
      {"quiz.data",
       "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body/>"
       "</office:document>",
       {"--from", "moodle"},
       "a flat OpenDocument file, which is not read: a bank in XML is Moodle XML, a <quiz> of "
       "questions; save a text as plain text, or a sheet as .ods or CSV UTF-8"},
      {"quiz.xml",
       "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\">"
       "<w:body/></w:wordDocument>",
       {},
       "a Word 2003 XML document, which is not read: save it as plain text (.txt)"},
      // Nothing of the rest is told, not even its faults.
      {"quiz.xml",
       "<?xml version=\"1.0\"?>\n<questions>\n<question><text>q</text></quest>",
       {},
       "XML whose root is <questions>, no Moodle XML <quiz> of questions: export the questions "
       "from the question bank as Moodle XML, or give --from for another form"},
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

// A workbook of one sheet whose XML is given, and the shared strings given.
std::string SheetWorkbook(const std::string& sheet, const std::string& shared = "",
                          std::optional<std::uint32_t> stated_sheet_size = std::nullopt) {
  const std::string relations =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  return MadeZip(
      {{"xl/workbook.xml", "<workbook xmlns:r=\"" + relations +
                               "\"><sheets><sheet name=\"S\" r:id=\"r1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"r1\" Type=\"" + relations +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"r2\" "
            "Type=\"" +
            relations + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
       {"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"},
       {"xl/worksheets/sheet1.xml", sheet, true, false, stated_sheet_size}});
}

// Writes what `make` gives into the file from a process of its own: a program started from
// this one is counted, until it runs, in this one's memory and its highest mark.
void WriteApart(const std::string& path, const std::function<std::string()>& make) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string bytes = make();
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    _exit(out ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Hostile workbooks through the program: each refused, or read, within its bounds of time and
// memory (the peak resident set, which only the Unix program gives of itself).
TEST(WorkbookHostileTest, EachIsRefusedOrReadInBoundedTimeAndMemory) {
  const auto shared_strings = [] {
    std::string strings;
    const std::string item = "<si><t>" + std::string(1000, 'w') + "</t></si>";
    while (strings.size() < (std::size_t{70} << 20)) strings += item;
    return strings;
  };
  const auto laughs = [] {
    std::string xml = "<!DOCTYPE a [<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 10; ++level) {
      xml += "<!ENTITY l" + std::to_string(level) + " \"";
      for (int i = 0; i < 10; ++i) xml += "&l" + std::to_string(level - 1) + ";";
      xml += "\">";
    }
    return xml + "]><worksheet>&l10;</worksheet>";
  };
  const auto deep = [] {
    std::string xml;
    for (int i = 0; i < 1000000; ++i) xml += "<a>";
    return xml;
  };
  const std::string rows =
      "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>question</t></is></c><c "
      "t=\"inlineStr\"><is><t>answer 1</t></is></c><c t=\"inlineStr\"><is><t>answer "
      "2</t></is></c><c t=\"inlineStr\"><is><t>correct</t></is></c></row><row><c "
      "t=\"inlineStr\"><is><t>Q?</t></is></c><c t=\"inlineStr\"><is><t>a</t></is></c><c "
      "t=\"inlineStr\"><is><t>b</t></is></c><c><v>1</v></c></row></sheetData></worksheet>";
  const auto million_empty_rows = [] {
    return MadeZip(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
         {"content.xml",
          "<office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
          "<office:spreadsheet><table:table table:name=\"T\"><table:table-row>"
          "<table:table-cell office:value-type=\"string\"><text:p>question</text:p>"
          "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>answer "
          "1</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
          "<text:p>answer 2</text:p></table:table-cell><table:table-cell "
          "office:value-type=\"string\"><text:p>correct</text:p></table:table-cell>"
          "</table:table-row><table:table-row><table:table-cell office:value-type=\"string\">"
          "<text:p>Q?</text:p></table:table-cell><table:table-cell "
          "office:value-type=\"string\"><text:p>a</text:p></table:table-cell><table:table-cell "
          "office:value-type=\"string\"><text:p>b</text:p></table:table-cell><table:table-cell "
          "office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-repeated=\"16380\"/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"1048574\"><table:table-cell "
          "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>"
          "</office:spreadsheet></office:body></office:document-content>"}});
  };
  struct Case {
    const char* what;
    std::function<std::string()> workbook;
    int status;
    std::string err;  // after "vellicor: bank.xlsx: "
    long most_kib;
  };
  const Case kCases[] = {
      {"a bomb: 256 MiB of zeros stated as a kibibyte",
       [] { return SheetWorkbook(std::string(std::size_t{1} << 28, '\0'), "", 1024); }, 1,
       "the ZIP entry xl/worksheets/sheet1.xml is damaged", 16 << 10},
      {"shared strings of 70 MiB", [&] { return SheetWorkbook(rows, shared_strings()); }, 1,
       "xl/sharedStrings.xml: the shared strings hold more than 64 MiB of text", 96 << 10},
      {"entity expansion", [&] { return SheetWorkbook(laughs()); }, 1,
       "xl/worksheets/sheet1.xml:1: the XML has a DOCTYPE, which is not read", 16 << 10},
      {"a million levels deep", [&] { return SheetWorkbook(deep()); }, 1,
       "xl/worksheets/sheet1.xml:1: the XML nests deeper than 256 elements", 16 << 10},
      {"a question and a million empty rows of every column", million_empty_rows, 0, "", 16 << 10},
      {"a question and its row", [&] { return SheetWorkbook(rows); }, 0, "", 16 << 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteApart(dir.PathOf("bank.xlsx"), c.workbook);
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = Vellicor(dir, Import("bank.xlsx"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, c.err.empty() ? "" : "vellicor: bank.xlsx: " + c.err + "\n");
    // With room for a machine busy with other builds.
    EXPECT_LT(took, std::chrono::seconds(10));
    // The address sanitizer keeps freed memory back for a while.
    if (!kAddressSanitizer) {
      EXPECT_LT(result.peak_memory_kb, c.most_kib);
    }
  }
}

// A workbook's rows cost no memory as they grow, whether the bank is named or comes through a
// pipe (kept in a temporary file that goes with the run): a sheet of 20 MB stored unpacked
// takes what a sheet of one question takes.
TEST(WorkbookImportTest, MemoryDoesNotGrowWithTheRowsNamedOrFromAPipe) {
  const auto sheet = [](int questions) {
    std::string xml =
        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>question</t></is></c><c "
        "t=\"inlineStr\"><is><t>answer 1</t></is></c><c t=\"inlineStr\"><is><t>answer "
        "2</t></is></c><c t=\"inlineStr\"><is><t>correct</t></is></c></row>";
    for (int i = 1; i <= questions; ++i) {
      const std::string n = std::to_string(i);
      xml += "<row><c t=\"inlineStr\"><is><t>Which is question number " + n +
             " of the bank?</t></is></c><c t=\"inlineStr\"><is><t>number " + n +
             "</t></is></c><c t=\"inlineStr\"><is><t>another number than " + n +
             "</t></is></c><c><v>1</v></c></row>";
    }
    return xml + "</sheetData></worksheet>";
  };
  const auto stored = [&](int questions) {
    return [&, questions] {
      const std::string relations =
          "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
      return MadeZip({{"xl/workbook.xml",
                       "<workbook xmlns:r=\"" + relations +
                           "\"><sheets><sheet name=\"S\" r:id=\"r1\"/></sheets></workbook>"},
                      {"xl/_rels/workbook.xml.rels",
                       "<Relationships><Relationship Id=\"r1\" Type=\"" + relations +
                           "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                      {"xl/worksheets/sheet1.xml", sheet(questions), false}});
    };
  };
  TempDir dir;
  WriteApart(dir.PathOf("small.xlsx"), stored(1));
  WriteApart(dir.PathOf("large.xlsx"), stored(100000));
  ASSERT_GT(std::ifstream(dir.PathOf("large.xlsx"), std::ios::ate).tellg(), 20 << 20);
  const ProgramResult small = Vellicor(dir, Import("small.xlsx"));
  ASSERT_EQ(small.status, 0) << small.err;
  const ProgramResult named = Vellicor(dir, Import("large.xlsx", {"--force"}));
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "QUIZ.TTF: 100000 questions\n");
  // This process holds no file's text: a started program counts its starter's memory until
  // it runs.
  const ProgramResult piped =
      Vellicor(dir, {"import", "-", "--from", "xlsx", "--title", "T", "--author", "A", "piped"},
               ProgramStreams{dir.PathOf("large.xlsx"), ""});
  ASSERT_EQ(piped.status, 0) << piped.err;
  // Compared a buffer at a time: a test process that held them would pass on its memory to
  // the programs the later tests start.
  std::ifstream quiz(dir.PathOf("QUIZ.TTF"), std::ios::binary);
  std::ifstream piped_file(dir.PathOf("PIPED.TTF"), std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(quiz), {},
                         std::istreambuf_iterator<char>(piped_file), {}));
  // Nothing is left of the temporary file in the folder.
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"PIPED.TTF", "QUIZ.TTF", "large.xlsx", "small.xlsx"}));
  if (!kAddressSanitizer && !RunsTheWindowsProgram()) {
    EXPECT_LT(named.peak_memory_kb, small.peak_memory_kb + 2048);
    EXPECT_LT(piped.peak_memory_kb, small.peak_memory_kb + 2048);
  }
}

// Where no temporary file can be made for a workbook from a pipe, the run says so and writes
// nothing; the same workbook by its name needs none. The Unix program's own: the Windows one
// keeps it in the folder that Windows names.
TEST(UnixWorkbookImportTest, AWorkbookFromAPipeThatCannotBeKeptIsTold) {
  TempDir dir;
  dir.Write("quiz.xlsx", Fixture("quiz.xlsx"));
  const ProgramResult piped = VellicorInShell(
      dir, "TMPDIR=/nonexistent \"$0\" import - --from xlsx --title T --author A quiz <quiz.xlsx");
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err,
            "vellicor: -: the workbook cannot be kept in a temporary file in /nonexistent: File "
            "not found\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"quiz.xlsx"});
  const ProgramResult named =
      VellicorInShell(dir, "TMPDIR=/nonexistent \"$0\" import quiz.xlsx --title T --author A quiz");
  EXPECT_EQ(named.status, 0) << named.err;
}

}  // namespace
}  // namespace vellicor::testing

// The command line's conventions, through the built program run as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/forms.h"
#include "testing/commands_run.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// Help is asked for both as the first argument, which Dispatch answers, and after a command's
// name, where the parser finds it, even behind operands and other options.
TEST(CommandLineTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  TempDir dir;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"check", "--help"},
                                             {"import", "-h", "x"},
                                             {"import", "bank.csv", "--title", "T", "--help"}}) {
    SCOPED_TRACE(arguments.back());
    const ProgramResult result = Vellicor(dir, arguments);
    EXPECT_EQ(result.status, 0);
    // Searching backwards from position 0 can match only at the start, so nothing may come before
    // the usage.
    EXPECT_EQ(result.out.rfind("usage: vellicor", 0), 0u) << result.out;
    // Two blanks before the name and one after it pick out the command's own row in the list, not
    // a mention of the word in a sentence.
    for (const char* command : {"check", "convert", "import", "export"})
      EXPECT_NE(result.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    for (const char* option : {"--from csv|text|gift|json|opentdb|xlsx|ods", "--sheet NAME",
                               "--encoding NAME", "--strict", "--shuffle", "--force",
                               "--to csv|text|gift|json", "--bom|--no-bom", "'-'", "100"})
      EXPECT_NE(result.out.find(option), std::string::npos) << option;
    EXPECT_EQ(result.err, "");
  }
  // An option's value is a value, whatever it reads like.
  TempDir quiet;
  // A second folder, because this import writes QUIZ.TTF and the first one must still be empty at
  // the end.
  quiet.Write("bank.csv", "question,answer 1,answer 2,correct\nq,a,b,1\n");
  const ProgramResult titled =
      Vellicor(quiet, {"import", "bank.csv", "--title", "--help", "--author", "-h", "quiz"});
  EXPECT_EQ(titled.status, 0) << titled.err;
  EXPECT_EQ(titled.out, "QUIZ.TTF: 1 question\n");
  EXPECT_EQ(quiet.Read("QUIZ.TTF").substr(0, 16), "t>--help\r\nb>-h\r\n");
  const ProgramResult version = Vellicor(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vellicor " VELLICOR_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // Nothing of it touched the folder.
  EXPECT_TRUE(dir.Names().empty());
}

// The help lists the forms of the table, which the bash completion is checked against in turn.
TEST(CommandLineTest, TheHelpGivesTheFormsOfTheTable) {
  TempDir dir;
  const ProgramResult help = Vellicor(dir, {"--help"});
  // Both lists are joined in the table's order, so the help has to keep that order as well as the
  // names.
  std::string read, written;
  for (const BankForm& form : BankForms()) {
    if (!read.empty()) read += "|";
    read += form.name;
    if (form.writer) {
      if (!written.empty()) written += "|";
      written += form.name;
    }
    // The forms are compared by address, which relies on FormByEnding returning a reference to an
    // element of the table that BankForms() gives.
    if (form.ending.empty() || &form == &FormByEnding("")) continue;
    SCOPED_TRACE(form.ending);
    const std::size_t at = help.out.find(std::string(form.ending));
    // Stops the test here if the ending is missing, as the next line uses the position as an
    // index.
    ASSERT_NE(at, std::string::npos);
    // The character after the ending must be a comma or a closing parenthesis. Otherwise an ending
    // that only begins a longer one, as .xls begins .xlsx, would count as listed.
    EXPECT_NE(std::string(",)").find(help.out[at + form.ending.size()]), std::string::npos);
  }
  // The newline after this list and the blank after the next one make the match reach the list's
  // end: a form named in the help but absent from the table fails too.
  EXPECT_NE(help.out.find("--from " + read + "\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--to " + written + " "), std::string::npos) << help.out;
}

// The complaints come from three places: Dispatch for the first four cases, then the parser, and
// the commands' own checks of their operands and values. The whole text is compared, since status
// 2 alone would also fit a file that cannot be read.
TEST(CommandLineTest, AWrongCommandLineIsOneLineOnStandardErrorAndStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case kCases[] = {
      {{"--frob"}, "vellicor: unknown option '--frob'; see 'vellicor --help'\n"},
      {{"-x", "check"}, "vellicor: unknown option '-x'; see 'vellicor --help'\n"},
      {{"frob"}, "vellicor: unknown command 'frob'; see 'vellicor --help'\n"},
      {{"CHECK", "A.TTF"}, "vellicor: unknown command 'CHECK'; see 'vellicor --help'\n"},
      {{"check", "--force", "A.TTF"},
       "vellicor: check: unknown option '--force'; see 'vellicor --help'\n"},
      {{"export", "A.TTF", "--to"},
       "vellicor: export: option '--to' needs a value; see 'vellicor --help'\n"},
      {{"check"}, "vellicor: check: no question file named; see 'vellicor --help'\n"},
      {{"convert"}, "vellicor: convert: no question file named; see 'vellicor --help'\n"},
      {{"export", "A.TTF"},
       "vellicor: export: one FILE.TTF and --to csv, text, gift, json or moodle are needed; see "
       "'vellicor --help'\n"},
      {{"export", "A.TTF", "--to", "xml"},
       "vellicor: export: --to takes csv, text, gift, json or moodle, not 'xml'; see 'vellicor "
       "--help'\n"},
      {{"export", "A.TTF", "B.TTF", "--to", "csv"},
       "vellicor: export: one FILE.TTF only, and 'B.TTF' is one more; see 'vellicor --help'\n"},
      {{"import", "bank.csv", "--title", "T", "--author", "A", "quiz", "more"},
       "vellicor: import: one BANK and one NAME only, and 'more' is one more; see 'vellicor "
       "--help'\n"},
      {{"import", "bank.csv", "--title", "T", "--title=U", "--author", "A", "quiz"},
       "vellicor: import: option '--title' given twice; see 'vellicor --help'\n"},
      {{"convert", "--force", "A.TTF", "--force"},
       "vellicor: convert: option '--force' given twice; see 'vellicor --help'\n"},
      {{"import", "-", "--title", "T", "--author", "A", "quiz"},
       "vellicor: import: a bank on standard input needs --from csv, text, gift, json, "
       "opentdb, xlsx, ods or moodle; see 'vellicor --help'\n"},
      {{"import", "bank.csv", "quiz"},
       "vellicor: import: BANK, --title, --author and NAME are needed; see 'vellicor --help'\n"},
      {{"import", "bank.csv", "--title", "T", "--author", "A", "--from", "xml", "quiz"},
       "vellicor: import: --from takes csv, text, gift, json, opentdb, xlsx, ods or moodle, not "
       "'xml'; see "
       "'vellicor --help'\n"},
  };
  // One folder serves every case because none may write to it. It stays empty, so no file named in
  // a case exists, and the complaint has to come before a missing file is noticed.
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramResult result = Vellicor(dir, c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(CommandLineTest, ADashIsStandardInput) {
  TempDir dir;
  dir.Write("WORLD.TTF", kWorkedExampleFile);
  dir.Write("BAD.TTF", "t>T\r\n");
  dir.Write("bank.csv", "question,answer 1,answer 2,correct\nq,a,b,1\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string in;  // the file on standard input
    std::string out;
    int status;
  };
  const Case kCases[] = {
      {{"check", "-"}, "WORLD.TTF", "", 0},
      {{"check", "-"}, "BAD.TTF", "-:2: no author line (b>)\n", 1},
      {{"export", "-", "--to", "text"}, "BAD.TTF", "", 1},
      {{"import", "-", "--from", "csv", "--title", "T", "--author", "A", "quiz"},
       "bank.csv",
       "QUIZ.TTF: 1 question\n",
       0},
      // A form's name in any case, as a header row's names.
      {{"import", "-", "--from", "CSV", "--title", "T", "--author", "A", "upper"},
       "bank.csv",
       "UPPER.TTF: 1 question\n",
       0},
      {{"export", "-", "--to", "Text"}, "BAD.TTF", "", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.in);
    // The file is opened as the program's standard input, so its name never reaches the command
    // line.
    const ProgramResult result = Vellicor(dir, c.arguments, {.in = dir.PathOf(c.in), .out = ""});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status) << result.err;
  }
  const ProgramResult exported =
      Vellicor(dir, {"export", "-", "--to", "csv"}, {.in = dir.PathOf("QUIZ.TTF"), .out = ""});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The row has twelve fields: the question, the answers a and b, seven empty ones, the correct
  // answer 1 and an empty last one. The line end in front shows that it starts a line of its own.
  EXPECT_NE(exported.out.find("\r\nq,a,b,,,,,,,,1,\r\n"), std::string::npos) << exported.out;
}

}  // namespace
}  // namespace vellicor::testing

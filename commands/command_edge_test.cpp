// The commands at their edge: standard output that fails, inputs that are no plain file,
// reports of any size, and the failure that nothing foresaw.

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/command_output.h"
#include "console/run_end.h"
#include "console/run_error.h"
#include "console/text_sink.h"
#include "testing/commands_run.h"
#include "testing/sanitizers.h"
#include "testing/session.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

const std::string kHeader = "question,answer 1,answer 2,correct\n";

// The last argument names the file to write, without its extension and in any case: "new" becomes
// NEW.TTF. Title T and author A are the "t>T" and "b>A" of kBankFile.
std::vector<std::string> Import(const std::string& bank, const std::string& name) {
  return {"import", bank, "--title", "T", "--author", "A", name};
}

// Counts newlines, so a last line without one is not counted.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every write to /dev/full fails for want of space. Each command here has something to print, and
// the failure must replace whatever status it would have given.
TEST(StandardOutputTest, AFailedWriteIsOneLineOnStandardErrorAndStatusTwo) {
  TempDir dir;
  std::string big = kHeader;
  // 5000 questions export to more than 150,000 bytes of CSV, SMALL.TTF to a few rows. A failure in
  // the midst of the output and one that shows only when the last bytes are flushed must end
  // alike.
  for (int i = 0; i < 5000; ++i) big += "question " + std::to_string(i) + ",yes,no,1\n";
  dir.Write("big.csv", big);
  ASSERT_EQ(Vellicor(dir, Import("big.csv", "big")).status, 0);
  dir.Write("SMALL.TTF", kWorkedExampleFile);
  // The author line is missing, so the check has a problem to print. Status 2 must then win over
  // the 1 that a found problem gives.
  dir.Write("BAD.TTF", "t>T\r\n");
  dir.Write("small.csv", kHeader + "q,a,b,1\n");
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
  struct Case {
    std::vector<std::string> arguments;
  };
  const Case kCases[] = {
      {{"export", "BIG.TTF", "--to", "csv"}},
      {{"export", "SMALL.TTF", "--to", "csv"}},
      {{"check", "BAD.TTF"}},
      {{"--help"}},
      {{"--version"}},
      {{"import", "small.csv", "--title", "T", "--author", "A", "fresh"}},
      {{"convert", "SMALL.TTF"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const ProgramResult result = Vellicor(dir, c.arguments, {.out = "/dev/full"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "vellicor: standard output: Disk full\n");
  }
}

// Calls RunToTheEnd within the test's own process, since the commands here are lambdas that do
// nothing but throw. If one of these failures came through, it would end the test instead of
// giving kCannotRun.
TEST(LastResortTest, AFailureThatEscapesACommandIsOneLineAndStatusTwo) {
  struct Case {
    const char* what;
    std::function<CommandStatus()> command;
    std::string err;
  };
  // The return type is written out because a lambda that only throws would be deduced to return
  // void, which std::function<CommandStatus()> does not take. The int stands for what no handler
  // of std::exception catches.
  const Case kCases[] = {
      {"no memory", []() -> CommandStatus { throw std::bad_alloc(); }, "vellicor: out of memory\n"},
      {"the console's error", []() -> CommandStatus { throw RunError(ErrorCode::kDiskFull); },
       "vellicor: Disk full\n"},
      {"the console's end of a wait", []() -> CommandStatus { throw RunEnd{}; },
       "vellicor: ended before the work was done\n"},
      {"any other", []() -> CommandStatus { throw std::runtime_error("the wait ended"); },
       "vellicor: the wait ended\n"},
      {"not even an exception", []() -> CommandStatus { throw 7; },
       "vellicor: an unforeseen failure\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out != nullptr && err != nullptr);
    StreamSink out_sink(out);
    StreamSink err_sink(err);
    CommandContext context{out_sink, err_sink};
    EXPECT_EQ(RunToTheEnd(context, c.command), CommandStatus::kCannotRun);
    // C wants a flush or a change of position between writing a stream and reading it. rewind is
    // that change, and it also goes back to the first byte.
    std::rewind(err);
    char text[200] = {};
    // A message of 200 bytes or more would be cut at 199 and fail the comparison, which holds for
    // messages this short.
    const std::size_t got = std::fread(text, 1, sizeof text - 1, err);
    EXPECT_EQ(std::string(text, got), c.err);
    std::fclose(out);
    std::fclose(err);
  }
}

// Built from kHeader, which must stay above it: strings at namespace scope are initialised in the
// order they stand in the file.
const std::string kBank = kHeader + "Which?,this,that,2\n";
const std::string kBankFile = FileText({"t>T", "b>A", "q>Which?", "1>this", "2>that", "a>2", "c>"});

TEST(InputTest, ALinkAPipeAndStandardInputAreRead) {
  struct Case {
    const char* what;
    // The script calls the program as "$0", in quotes so that a path with blanks stays one word.
    std::string script;  // in a folder of bank.csv, QUIZ.TTF and links to both
    std::string out;
  };
  // Only link.csv goes without --from; the other banks have no .csv in their names. The named
  // pipe's writer runs in the background because opening a pipe for writing waits for a reader. A
  // check that finds nothing prints nothing, so "checked" shows that it ended with status 0. The
  // export cases leave `out` empty, as their text is compared in the loop.
  const Case kCases[] = {
      {"a bank behind a link", "\"$0\" import link.csv --title T --author A new",
       "NEW.TTF: 1 question\n"},
      {"a bank on standard input", "\"$0\" import - --from csv --title T --author A new < bank.csv",
       "NEW.TTF: 1 question\n"},
      {"a bank from a pipe as standard input",
       "cat bank.csv | \"$0\" import - --from csv --title T --author A new",
       "NEW.TTF: 1 question\n"},
      {"a bank from a pipe named /dev/stdin",
       "cat bank.csv | \"$0\" import /dev/stdin --from csv --title T --author A new",
       "NEW.TTF: 1 question\n"},
      {"a bank from a named pipe",
       "mkfifo fifo && { cat bank.csv > fifo & } && \"$0\" import fifo --from csv --title T "
       "--author A new",
       "NEW.TTF: 1 question\n"},
      {"a question file behind a link", "\"$0\" export link.ttf --to csv", ""},
      {"a question file on standard input", "\"$0\" export - --to csv < QUIZ.TTF", ""},
      {"a question file from a pipe", "cat QUIZ.TTF | \"$0\" check - && echo checked", "checked\n"},
      {"a question file from a pipe named /dev/stdin",
       "cat QUIZ.TTF | \"$0\" check /dev/stdin link.ttf && echo checked", "checked\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so the NEW.TTF read below is the one this case wrote.
    TempDir dir;
    dir.Write("bank.csv", kBank);
    dir.Write("QUIZ.TTF", kBankFile);
    if (!dir.MakeLink("link.csv", "bank.csv") || !dir.MakeLink("link.ttf", "QUIZ.TTF"))
      GTEST_SKIP() << "no symbolic links here";
    const ProgramResult result = VellicorInShell(dir, c.script);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The export has all nine answer columns whatever the questions use, so two answers leave
    // seven empty fields before the correct number.
    if (c.script.find("export") != std::string::npos) {
      EXPECT_EQ(result.out,
                "question,answer 1,answer 2,answer 3,answer 4,answer 5,answer 6,answer 7,answer "
                "8,answer 9,correct,comment\r\nWhich?,this,that,,,,,,,,2,\r\n");
    } else {
      EXPECT_EQ(result.out, c.out);
    }
    // rfind from position 0 looks only at the start, so this picks the import cases. Their file
    // must be the same byte for byte, whichever way the bank came in.
    if (c.out.rfind("NEW.TTF", 0) == 0) {
      EXPECT_EQ(dir.Read("NEW.TTF"), kBankFile);
    }
  }
}

// The folders bear names a real file could have, so the refusal must come from what they are.
// /dev/zero has no end: a command that read its input whole before looking at its kind would never
// finish.
TEST(InputTest, AFolderOrADeviceIsRefusedWithWhatItIs) {
  TempDir dir;
  dir.MakeFolder("QUIZ.TTF");
  dir.MakeFolder("bank.csv");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case kCases[] = {
      {{"check", "QUIZ.TTF"}, "vellicor: QUIZ.TTF: is a folder, not a question file\n"},
      {{"export", "QUIZ.TTF", "--to", "text"},
       "vellicor: QUIZ.TTF: is a folder, not a question file\n"},
      {Import("bank.csv", "new"), "vellicor: bank.csv: is a folder, not a bank\n"},
      {{"check", "/dev/null"}, "vellicor: /dev/null: is a device, not a question file\n"},
      {{"check", "."}, "vellicor: .: is a folder, not a question file\n"},
      {{"export", "..", "--to", "csv"}, "vellicor: ..: is a folder, not a question file\n"},
      {{"import", "/dev/zero", "--from", "csv", "--title", "T", "--author", "A", "new"},
       "vellicor: /dev/zero: is a device, not a bank\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments[1]);
    const ProgramResult result = Vellicor(dir, c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  // The refused imports left no file behind, and the two folders still stand.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TTF", "bank.csv"}));
}

TEST(InputTest, NothingIsWrittenThroughALink) {
  TempDir dir;
  dir.Write("bank.csv", kBank);
  dir.Write("other", "kept");
  if (!dir.MakeLink("QUIZ.TTF", "other")) GTEST_SKIP() << "no symbolic links here";
  // QUIZ.TTF exists already, as a link, hence --force. The import must put a new file in the
  // link's place: writing through it would change "other".
  std::vector<std::string> forced = Import("bank.csv", "quiz");
  forced.emplace_back("--force");
  const ProgramResult result = Vellicor(dir, forced);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Read("other"), "kept");
  EXPECT_EQ(dir.Read("QUIZ.TTF"), kBankFile);
}

TEST(ReportSizeTest, AHundredProblemsAreShownAndThenHowManyMoreThereWere) {
  TempDir dir;
  // Ten megabytes of NULs: one field, too long, of no column, its start quoted.
  dir.Write("nuls.csv", std::string(10 << 20, '\0'));
  const ProgramResult nuls = Vellicor(dir, Import("nuls.csv", "nuls"));
  EXPECT_EQ(nuls.status, 1);
  // The NULs may be shown only in their escaped form, never as raw bytes.
  EXPECT_EQ(nuls.err.find('\0'), std::string::npos);
  EXPECT_LE(LineCount(nuls.err), 6u) << nuls.err;
  std::string quoted;
  // The quotation stops after 40 bytes, each written as the four characters \x00, and "..." stands
  // for the rest.
  for (int i = 0; i < 40; ++i) quoted += "\\x00";
  EXPECT_NE(nuls.err.find("nuls.csv:1: unknown column \"" + quoted + "...\"; the columns taken: "),
            std::string::npos)
      << nuls.err;

  // Memory as for a bank of a few columns, whatever the header holds.
  std::string columns;
  // With the last x this makes 4,000,001 columns in a header of some 8 MB.
  for (int i = 0; i < 4'000'000; ++i) columns += "x,";
  dir.Write("wide.csv", columns + "x\n");
  dir.Write("narrow.csv", "x,x\n");
  const ProgramResult wide = Vellicor(dir, Import("wide.csv", "wide"));
  const ProgramResult narrow = Vellicor(dir, Import("narrow.csv", "narrow"));
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.out, "");
  // The first hundred, how many more, and the file not written.
  EXPECT_EQ(LineCount(wide.err), 102u);
  // The 100 shown and these 3,999,904 make 4,000,004 problems, so the count goes on after the
  // printing has stopped.
  EXPECT_NE(wide.err.find("wide.csv: 3999904 more problems not shown\n"), std::string::npos)
      << wide.err.substr(wide.err.size() - 200);
  // The address sanitizer keeps freed memory back for a while, so there the peak grows with
  // what was ever allocated.
  if (!kAddressSanitizer) {
    // The narrow run gives the memory the program needs in any case. The 4096 KB allowed above it
    // are about half the wide header, so neither that line nor its problems can be held whole.
    EXPECT_LT(wide.peak_memory_kb - narrow.peak_memory_kb, 4096) << wide.peak_memory_kb;
  }
}

}  // namespace
}  // namespace vellicor::testing

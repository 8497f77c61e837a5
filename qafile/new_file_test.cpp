#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "console/whole_file.h"
#include "testing/entry_keys.h"
#include "testing/faulty_files.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"
#include "testing/unshown_names.h"

namespace vellicor::testing {
namespace {

const std::string kNamePrompt = " Enter a file name for the trivia file with no extension";
const std::string kTitlePrompt =
    " Enter the title for the trivia file no more than 78 characters please";
const std::string kAuthorPrompt = " Enter your name no more than 78 characters please";
const std::string kSorry = " Sorry that was an invalid file name";
const std::string kFound = "A QUIZ.TTF file was found";
// Holds a question line besides the two header lines, so a file rewritten with a header alone
// cannot be mistaken for it.
const std::string kOldFile = "t>Old\r\nb>Owner\r\nq>kept\r\n";

// Digits(12) is "012345678901". A longer run begins with every shorter one, so Digits(100) cut to
// 78 characters must equal Digits(78).
std::string Digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// An accepted name must lead straight to the title prompt and to a file under the upper-case name;
// a refused one must show its reason and create nothing.
TEST(NewFileTest, NameRules) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string typed;
    Rows refusal;      // rows 7 to 10 of the invalid-name screen; empty when accepted
    std::string file;  // the file created when accepted
  };
  const Rows kEmpty = {kSorry, " because you didn't enter anything", " Please try again",
                       " Press any key to continue"};
  const Rows kLong = {kSorry, " because you entered more than 8 letters", " please try again",
                      " press any key to continue"};
  const Rows kBad = {kSorry, " because you entered something that was not a letter",
                     " please try again", " press any key to continue"};
  const Rows kDevice = {kSorry, " because the computer keeps that name for a device",
                        " please try again", " press any key to continue"};
  // Some rows fix the order of the checks as well as the rules. "a b c d e" has 9 characters and
  // also blanks, and the length is what gets reported. "quiz.ttf" has exactly 8 characters, so it
  // passes the length rule and is refused for its dot. A device name is refused only as the whole
  // name: "com1" is, "com10" and "nul1" are not.
  const Case kCases[] = {
      {"empty", "", kEmpty, ""},
      {"8 lower-case letters", "abcdefgh", {}, "ABCDEFGH.TTF"},
      {"mixed case and a digit", "QuIz9", {}, "QUIZ9.TTF"},
      {"9 characters with blanks", "a b c d e", kLong, ""},
      {"9 letters", "abcdefghi", kLong, ""},
      {"digits only", "42", {}, "42.TTF"},
      {"typed with its extension", "quiz.ttf", kBad, ""},
      {"leading blank", " quiz", kBad, ""},
      {"trailing blank", "quiz ", kBad, ""},
      {"hyphen", "my-quiz", kBad, ""},
      {"byte above 127", "caf\x82", kBad, ""},
      // The PC's device names, in any case, on every system.
      {"con", "con", kDevice, ""},
      {"PRN", "PRN", kDevice, ""},
      {"Aux", "Aux", kDevice, ""},
      {"nul", "nul", kDevice, ""},
      {"com1", "com1", kDevice, ""},
      {"COM9", "COM9", kDevice, ""},
      {"lpt1", "lpt1", kDevice, ""},
      {"Lpt9", "Lpt9", kDevice, ""},
      {"longer than a device name", "console", {}, "CONSOLE.TTF"},
      {"com and two digits", "com10", {}, "COM10.TTF"},
      {"device name and a digit", "nul1", {}, "NUL1.TTF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    keys.Line(c.typed);
    // The wait after the name is the title entry or the key wait of the refusal, depending on the
    // name, so one index serves both branches.
    const std::size_t shown = NextWait(keys);
    if (c.refusal.empty()) {
      // A title and an author are needed before there is a file to look at: the header is written
      // only after both have been read.
      keys.Line("T").Line("A");
    } else {
      keys.Keys("x");
    }
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    if (c.refusal.empty()) {
      EXPECT_EQ(WaitRow(result, shown, 9), kTitlePrompt);
      // quorbelt.dat is in the directory after refused names too, so it says nothing about whether
      // a question file was made.
      EXPECT_EQ(result.dir->Names(), (std::vector<std::string>{c.file, "quorbelt.dat"}));
      EXPECT_EQ(result.dir->Read(c.file), "t>T\r\nb>A\r\n");
    } else {
      for (int row = 7; row <= 10; ++row)
        EXPECT_EQ(WaitRow(result, shown, row), c.refusal[row - 7]);
      // Any key asks for the name again on a blanked body.
      EXPECT_EQ(WaitRow(result, shown + 1, 3), kNamePrompt);
      // Row 5 held the typed name and rows 7 to 10 the refusal. Row 4 is left out because the
      // second line of the name prompt is back there.
      for (int row = 5; row <= 10; ++row) EXPECT_EQ(WaitRow(result, shown + 1, row), "");
      EXPECT_EQ(result.dir->Names(), (std::vector<std::string>{"quorbelt.dat"}));
    }
  }
}

// Files whose names the PC character set cannot show are neither listed nor offered; the
// name entry says how many there are on row 2, above its prompt, where nothing of the new-file
// dialogue writes or types, through a refused name and the title and author entry.
TEST(NewFileTest, FilesWhoseNamesCannotBeShownAreToldAboveTheNamePrompt) {
  struct Case {
    const char* what;
    int unshown;
    std::map<std::string, std::string> files;
    std::string note;  // row 2
  };
  const Case kCases[] = {
      {"one, and no other question file",
       1,
       {},
       " 1 file not listed: its name holds letters this program can not show"},
      {"two, and no other question file",
       2,
       {},
       " 2 files not listed: their names hold letters this program can not show"},
      {"two beside one shown, the menu first",
       2,
       {{"A.TTF", "t>T\r\nb>A\r\n"}},
       " 2 files not listed: their names hold letters this program can not show"},
      {"none", 0, {}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.files = c.files;
    options.wrap_files = [&c](FileSystem& real) -> std::unique_ptr<FileSystem> {
      auto files = std::make_unique<WithUnshownNames>(real);
      files->unshown_ = c.unshown;
      return files;
    };
    KeyScript& keys = options.keys;
    if (!c.files.empty()) keys.Keys("1");
    const std::size_t name = NextWait(keys);
    keys.Line("");
    const std::size_t refused = NextWait(keys);
    keys.Keys("x").Line("quiz");
    const std::size_t title = NextWait(keys);
    keys.Line("T");
    const std::size_t author = NextWait(keys);
    keys.Line("A");
    const SessionResult result = RunSession(std::move(options));
    ASSERT_EQ(result.status, 0) << result.Dump();
    for (const std::size_t wait : {name, refused, name + 2, title, author}) {
      SCOPED_TRACE(wait);
      EXPECT_EQ(WaitRow(result, wait, 2), c.note);
      EXPECT_EQ(WaitRow(result, wait, 3), kNamePrompt);
      EXPECT_EQ(result.wait_screens[wait].ScrollCount(), 0);
    }
    EXPECT_EQ(WaitRow(result, name, 5), "");
    EXPECT_EQ(WaitRow(result, refused, 7), kSorry);
    EXPECT_EQ(WaitRow(result, refused, 10), " Press any key to continue");
    EXPECT_EQ(WaitRow(result, title, 9), kTitlePrompt);
    EXPECT_EQ(WaitRow(result, author, 17), kAuthorPrompt);
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>T\r\nb>A\r\n");
  }
}

#ifdef _WIN32
// The same from the folder itself: names the PC character set lacks, on the Windows disk.
TEST(NewFileTest, AFolderOfOnlyUnshowableNamesOpensOnTheNameEntryWithItsNote) {
  SessionOptions options;
  NewFile(options.keys);
  options.prepare = [](TempDir& dir) {
    for (const wchar_t* name : {L"\u20ACuro.TTF", L"\u65E5\u672C.TTF"}) {
      std::ofstream(std::filesystem::path(dir.path()) / name) << kOldFile;
    }
  };
  const SessionResult result = RunSession(std::move(options));
  ASSERT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(WaitRow(result, 0, 2),
            " 2 files not listed: their names hold letters this program can not show");
  EXPECT_EQ(WaitRow(result, 0, 3), kNamePrompt);
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>T\r\nb>A\r\n");
}
#endif

// Compares the whole file, so an extra line, a missing line end or a trimmed blank would show.
TEST(NewFileTest, HeaderIsExactlyTheTitleLineAndTheAuthorLine) {
  struct Case {
    const char* what;
    std::string title;
    std::string author;
    std::string file;
  };
  // The limit of 78 applies to the typed text and not to the marker: the 100-character title
  // leaves a line of 2 + 78 = 80 characters before its line end. An empty entry still leaves its
  // marker, and blanks around a name are kept.
  const Case kCases[] = {
      {"ordinary", "World capitals", "Quiz club", "t>World capitals\r\nb>Quiz club\r\n"},
      {"empty title and author", "", "", "t>\r\nb>\r\n"},
      {"100 characters", Digits(100), Digits(100),
       "t>" + Digits(78) + "\r\nb>" + Digits(78) + "\r\n"},
      {"title with byte 130", "caf\x82 quiz", "  me  ", "t>caf\x82 quiz\r\nb>  me  \r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    NewFile(keys, "quiz", c.title, c.author);
    const SessionResult result = RunKeys(keys);
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), c.file);
  }
}

TEST(NewFileTest, TitleAndAuthorAreAskedBelowTheNameThenTheScreenIsCleared) {
  KeyScript keys;
  keys.Line("quiz").Line("World capitals");
  // Taken after the title and before the author is typed, so this screen shows both prompts but
  // only the first answer.
  const std::size_t author = NextWait(keys);
  keys.Line("Quiz club");
  const std::size_t question = NextWait(keys);
  const SessionResult result = RunKeys(keys);
  ASSERT_EQ(result.status, 0) << result.Dump();

  // Entry 0 stands for row 1, so row r is at index r - 1. The loop starts at row 2, which leaves
  // entry 0 as a mere placeholder.
  const std::vector<std::string> kAuthorScreen = {"",           "",
                                                  kNamePrompt,  " no more than 8 letters please",
                                                  "quiz",       "",
                                                  "",           "",
                                                  kTitlePrompt, "World capitals",
                                                  "",           "",
                                                  "",           "",
                                                  "",           "",
                                                  kAuthorPrompt};
  for (int row = 2; row <= 17; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(WaitRow(result, author, row), kAuthorScreen[row - 1]);
  }
  // The question entry starts on a cleared screen: the title line is gone too.
  EXPECT_EQ(WaitRow(result, question, 1), "");
  EXPECT_EQ(WaitRow(result, question, 21),
            " Enter a question no more than 78 characters per line please");
}

// Covers what each answer on the found-file screen leads to and what it does to the old file.
TEST(NewFileTest, FoundFileScreen) {
  // What must follow the last answer: the title prompt, the name prompt again, or the end of the
  // run.
  enum class Then { kTitle, kName, kExit };
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // one key wait each
    Then then;
    std::string file_after;
  };
  const std::string kRewritten = "t>New\r\nb>Me\r\n";
  // The last key decides. After Esc, the n that declines the exit is also the last key the
  // found-file loop sees, so it acts as a plain n. The y that confirms the exit must not be taken
  // as leave to overwrite, so the old content is expected there.
  const Case kCases[] = {
      {"y empties and rewrites", {"y"}, Then::kTitle, kRewritten},
      {"Y", {"Y"}, Then::kTitle, kRewritten},
      {"n asks for another name", {"n"}, Then::kName, kOldFile},
      {"N", {"N"}, Then::kName, kOldFile},
      {"other keys ask again", {"x", "{F1}", "{Enter}", "y"}, Then::kTitle, kRewritten},
      {"other key then n", {"q", "n"}, Then::kName, kOldFile},
      {"Esc declined counts as n", {"{Esc}", "n"}, Then::kName, kOldFile},
      {"Esc confirmed exits", {"{Esc}", "y"}, Then::kExit, kOldFile},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    keys.Keys("1").Line("quiz");
    const std::size_t found = NextWait(keys);
    for (const auto& answer : c.answers) keys.Keys(answer);
    // With one wait per answer, the waits from found up to but not including after are those on
    // the found-file screen. The four answers x, F1, Enter and y give four such waits.
    const std::size_t after = NextWait(keys);
    // Only y leads on to the title, so only then are a title and an author typed; elsewhere these
    // keys would land in the wrong prompt.
    if (c.then == Then::kTitle) keys.Line("New").Line("Me");
    const SessionResult result = RunKeys(keys, {{"QUIZ.TTF", kOldFile}});
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);

    // The screen is the same at every wait for an answer, other keys and the exit question
    // (on row 25) included.
    for (std::size_t wait = found; wait < after; ++wait) {
      EXPECT_EQ(WaitRow(result, wait, 7), kFound);
      EXPECT_EQ(WaitRow(result, wait, 8), " which is a trivia temperary question and answer file");
      EXPECT_EQ(WaitRow(result, wait, 9),
                " press y to over write file or n to rename the file that you want to work on");
    }
    switch (c.then) {
      case Then::kTitle:
        // Nothing is cleared: the title prompt is written over the third found-file line,
        // whose end stays visible.
        EXPECT_EQ(WaitRow(result, after, 7), kFound);
        // The old line has 76 characters and the title prompt 70, so its last 6, "ork on", are
        // still there.
        EXPECT_EQ(WaitRow(result, after, 9), kTitlePrompt + "ork on");
        break;
      case Then::kName:
        EXPECT_EQ(WaitRow(result, after, 3), kNamePrompt);
        // Runs down to row 25 so that the exit question of the declined Esc must be gone too.
        for (int row = 5; row <= 25; ++row) EXPECT_EQ(WaitRow(result, after, row), "");
        break;
      // No wait follows a confirmed exit, so after only bounds the loop above here and the final
      // screen is looked at instead.
      case Then::kExit:
        EXPECT_EQ(result.Row(1), "");
        break;
    }
    EXPECT_EQ(result.dir->Read("QUIZ.TTF"), c.file_after);
  }
}

// Another run (an import, a second screens run) makes the file while this one's title and
// author are typed: it is never replaced unasked, but met as a found file, whose y then
// replaces it as ever and whose n keeps it.
TEST(NewFileTest, AFileThatAppearsWhileTheTitleIsTypedIsMetAsAFoundFile) {
  const std::string kTheirs = "t>Theirs\r\nb>Other\r\nq>written to the QUIZ.TTF file\r\n";
  class AnotherRunMakesIt : public FileSystemWrapper {
   public:
    AnotherRunMakesIt(FileSystem& target, std::string content)
        : FileSystemWrapper(target), content_(std::move(content)) {}
    int Open(const std::string& name, int flags, mode_t mode) override {
      if (!made_ && IsTemporaryName(name)) {
        made_ = true;
        const int fd = FileSystemWrapper::Open("QUIZ.TTF", O_WRONLY | O_CREAT | O_EXCL, 0666);
        FileSystemWrapper::Write(fd, content_.data(), content_.size());
        FileSystemWrapper::Close(fd);
      }
      return FileSystemWrapper::Open(name, flags, mode);
    }
    std::string content_;
    bool made_ = false;
  };
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    // No saved file: the run starts at the name entry.
    KeyScript keys;
    keys.Line("quiz").Line("New").Line("Me");
    const std::size_t found = NextWait(keys);
    keys.Keys(answer);
    const std::size_t after = NextWait(keys);
    if (std::string(answer) == "y") keys.Line("Newer").Line("Me");
    SessionOptions options;
    options.keys = keys;
    options.wrap_files = [&](FileSystem& real) {
      return std::unique_ptr<FileSystem>(std::make_unique<AnotherRunMakesIt>(real, kTheirs));
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(WaitRow(result, found, 7), kFound) << result.Dump();
    EXPECT_EQ(WaitRow(result, found, 9),
              " press y to over write file or n to rename the file that you want to work on");
    EXPECT_EQ(WaitRow(result, found, 10), "") << "the title screen's lines are cleared";
    if (std::string(answer) == "y") {
      EXPECT_EQ(WaitRow(result, after, 9), kTitlePrompt + "ork on");
      EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>Newer\r\nb>Me\r\n");
    } else {
      EXPECT_EQ(WaitRow(result, after, 3), kNamePrompt);
      EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kTheirs);
    }
    for (const std::string& name : result.dir->Names()) {
      EXPECT_FALSE(name.starts_with(".")) << name;
    }
  }
}

TEST(NewFileTest, ExistingFileIsUntouchedUntilTheHeaderIsWritten) {
  // The run stops while the title is typed, after y: no byte of the file has changed.
  KeyScript keys;
  keys.Keys("1").Line("quiz").Keys("y").Type("New");
  const SessionResult result = RunKeys(keys, {{"QUIZ.TTF", kOldFile}});
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kOldFile);
}

// Windows names do not differ in case alone: the case is the Unix build's.
#ifndef _WIN32
TEST(NewFileTest, FileDifferingOnlyInCaseIsAnotherFile) {
  // On a file system that tells cases apart, quiz.ttf is not the file QUIZ.TTF would empty.
  KeyScript keys;
  keys.Keys("1").Line("quiz");
  const std::size_t title = NextWait(keys);
  keys.Line("New").Line("Me");
  const SessionResult result = RunKeys(keys, {{"quiz.ttf", kOldFile}});
  EXPECT_EQ(result.status, 0) << result.Dump();
  EXPECT_EQ(WaitRow(result, title, 9), kTitlePrompt);
  EXPECT_EQ(WaitRow(result, title, 7), "");
  EXPECT_EQ(result.dir->Read("quiz.ttf"), kOldFile);
  EXPECT_EQ(result.dir->Read("QUIZ.TTF"), "t>New\r\nb>Me\r\n");
}
#endif

TEST(NewFileTest, FailedHeaderLeavesNoPartOfIt) {
  // The new file appears whole with its header or not at all: when the header fails no new
  // file is left, not even an empty one that would later be taken up as a saved file, and
  // the file that the answer y was to replace stays as it was.
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
  };
  const Case kCases[] = {
      {"new file", {}},
      {"existing file after y", {{"QUIZ.TTF", kOldFile}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyScript keys;
    if (c.files.empty()) {
      keys.Line("quiz");
    } else {
      keys.Keys("1").Line("quiz").Keys("y");
    }
    keys.Line(Digits(78)).Line("A").Keys("x");  // the last key answers the error report
    SessionOptions options;
    options.keys = keys;
    options.files = c.files;
    options.wrap_files = [](FileSystem& real) {
      auto faulty = std::make_unique<FaultyFileSystem>(real);
      faulty->FailWritesAfter(40);
      return std::unique_ptr<FileSystem>(std::move(faulty));
    };
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 255) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    const std::regex report(
        "Disk full in line No line number in module QUORBELT at address [0-9A-F]{4}:[0-9A-F]{4}");
    int row = 1;
    while (row <= 25 && !std::regex_match(result.Row(row), report)) ++row;
    EXPECT_LE(row, 25) << result.Dump();
    for (const std::string& name : result.dir->Names()) {
      EXPECT_FALSE(name.starts_with(".")) << "a temporary file is left: " << name;
    }
    if (c.files.empty()) {
      EXPECT_FALSE(result.dir->Exists("QUIZ.TTF"));
    } else {
      EXPECT_EQ(result.dir->Read("QUIZ.TTF"), kOldFile);
    }
  }
}

// An entry of the name that is no question file: the program would not write there, so the
// name is refused at once, before a title is typed, and the entry stays as it was.
TEST(NewFileTest, ANameTakenByWhatIsNoQuestionFileIsRefusedBeforeTheTitle) {
  // plant puts the odd entry into the directory by way of options.prepare, since options.files can
  // only describe files with content.
  struct Case {
    const char* what;
    std::function<void(TempDir&)> plant;
  };
  // A vector rather than an array, because the links and the pipe are added only where the system
  // calls for them exist.
  std::vector<Case> cases = {
      {"folder", [](TempDir& dir) { std::filesystem::create_directory(dir.PathOf("QUIZ.TTF")); }},
  };
#ifndef _WIN32
  // The most harmful case: writing through this link would empty SAVED.TTF, which is why that file
  // is compared at the end.
  cases.push_back({"link to a question file", [](TempDir& dir) {
                     ASSERT_EQ(::symlink("SAVED.TTF", dir.PathOf("QUIZ.TTF").c_str()), 0);
                   }});
  // The target does not exist, so a check that follows links would take the name for free.
  cases.push_back({"link to nothing", [](TempDir& dir) {
                     ASSERT_EQ(::symlink("GONE.TTF", dir.PathOf("QUIZ.TTF").c_str()), 0);
                   }});
  cases.push_back(
      {"pipe", [](TempDir& dir) { ASSERT_EQ(::mkfifo(dir.PathOf("QUIZ.TTF").c_str(), 0600), 0); }});
#endif
  const std::vector<std::string> kRefusal = {
      " Sorry but there is already something called QUIZ.TTF here",
      " that is not a question and answer file this program can write to",
      " please try another name", " press any key to continue"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.keys.Keys("1").Line("quiz");
    const std::size_t refused = NextWait(options.keys);
    // x leaves the refusal, and the second name shows that the dialogue still works after it.
    options.keys.Keys("x").Line("fresh");
    const std::size_t title = NextWait(options.keys);
    options.keys.Line("T").Line("A");
    // Present in every case, so there is a saved file at the start and the script's 1 is right
    // whatever was planted.
    options.files = {{"SAVED.TTF", kOldFile}};
    options.prepare = c.plant;
    const SessionResult result = RunSession(std::move(options));
    EXPECT_EQ(result.status, 0) << result.Dump();
    EXPECT_EQ(result.strokes_left, 0u);
    for (int row = 7; row <= 10; ++row) {
      EXPECT_EQ(WaitRow(result, refused, row), kRefusal[row - 7]) << row;
    }
    EXPECT_EQ(WaitRow(result, refused, 11), "");
    // Another name is asked for on a blanked body, and the title only for that one.
    EXPECT_EQ(WaitRow(result, refused + 1, 3), kNamePrompt);
    EXPECT_EQ(WaitRow(result, refused + 1, 7), "");
    EXPECT_EQ(WaitRow(result, title, 9), kTitlePrompt);
    // Without the file there is nothing to compare, so the remaining checks are skipped and the
    // next case runs.
    if (!result.dir->Exists("FRESH.TTF")) {
      ADD_FAILURE() << "FRESH.TTF was not made\n" << result.Dump();
      continue;
    }
    EXPECT_EQ(result.dir->Read("FRESH.TTF"), "t>T\r\nb>A\r\n");
    EXPECT_EQ(result.dir->Read("SAVED.TTF"), kOldFile);
    std::error_code error;
    // symlink_status does not follow links. Plain status would report the link to SAVED.TTF as a
    // regular file and the link to nothing as missing, and both checks below would fail although
    // the links were untouched.
    const auto status = std::filesystem::symlink_status(result.dir->PathOf("QUIZ.TTF"), error);
    EXPECT_FALSE(std::filesystem::is_regular_file(status));
    EXPECT_TRUE(std::filesystem::exists(status));
  }
}

}  // namespace
}  // namespace vellicor::testing

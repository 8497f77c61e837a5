/*
 * Runs whole sessions that convert a question file to a game file, then checks the screens, the
 * folder and the archive. A test fills SessionOptions with starting files, a key script and, where
 * needed, a prepare step or a wrapped file system; RunSession gives back the screen at each key
 * wait, the last screen and the folder. Where the spare key kUnasked is queued last, a
 * strokes_left of 1 shows that the script was used up exactly. Packed files are read back with
 * libzip, and in the test of odd names also with the unzip program, which must be installed for
 * it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/entry_keys.h"
#include "testing/file_system_wrapper.h"
#include "testing/session.h"

// POSIX leaves this declaration to the program; UnzipAccepts hands it on, so that unzip runs with
// the test's own environment.
extern char** environ;

namespace vellicor::testing {

namespace {

// Expected on row 1 as long as only the body was cleared; tests of a path that clears the whole
// screen leave row 1 out.
const std::string kTitleRow = std::string(19, ' ') + " Vellicor     By Ardenvale";
// The line ends are CR LF and must survive packing, since the tests compare the archived bytes
// with this string exactly.
const std::string kQuiz =
    "t>Rivers of the world\r\nb>Ann Example\r\nq>Which river is the longest?\r\n1>Nile\r\n"
    "2>Amazon\r\na>1\r\nc>\r\n";
// A key that no run here may ask for: it is left over when the run ends by itself.
constexpr std::string_view kUnasked = "#";

// Seven lines, written from row 5 on, so they fill rows 5 to 11 and a deletion message would land
// on row 12. The first one also serves WaitShowing as the mark of the success screen.
std::vector<std::string> SuccessLines(const std::string& source) {
  return {" the " + source + " file has been converted",
          " it is now usable with the trivia game.",
          " also if you send it to me as an attached file at",
          " quiz@example.org",
          " I would very much like to put it up on my web site",
          " you no longer need the " + source + " file unless you want to work on it further",
          " would you like to delete it now Y or N"};
}

// The index of the first key wait at or after `from` whose screen shows `text` on `row`.
std::size_t WaitShowing(const SessionResult& result, int row, const std::string& text,
                        std::size_t from = 0) {
  // Only screens at which the program waited for a key are searched; text that came and went
  // between two waits is not found here.
  for (std::size_t i = from; i < result.wait_screens.size(); ++i) {
    if (RowOf(result.wait_screens[i], row) == text) return i;
  }
  // The count of waits stands for "not found", so callers must compare the result with it before
  // they use it as an index.
  return result.wait_screens.size();
}

// The content of the one file the game file holds under "trivia.q&a", when the game file
// is a sound archive holding exactly that.
std::optional<std::string> Archived(const TempDir& dir, const std::string& game) {
  // Any failure on the way gives nullopt, which compares unequal to every expected content, so a
  // caller needs no check of its own.
  int error = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's records with each other and refuse to open it
  // when they disagree.
  zip_t* archive = zip_open(dir.PathOf(game).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) return std::nullopt;
  std::optional<std::string> content;
  zip_stat_t entry;
  // The order matters: the entry's name and size may be read only after zip_stat_index has
  // succeeded and filled them in.
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &entry) == 0 &&
      std::string(entry.name) == "trivia.q&a") {
    if (zip_file_t* file = zip_fopen_index(archive, 0, 0)) {
      // The buffer gets the unpacked size, so one read should bring the whole content; a short
      // read or an error leaves content empty.
      std::string data(entry.size, '\0');
      if (zip_fread(file, data.data(), data.size()) == static_cast<zip_int64_t>(data.size()))
        content = data;
      zip_fclose(file);
    }
  }
  // Frees the archive without writing anything back, so the game file under test stays as the
  // program left it.
  zip_discard(archive);
  return content;
}

// Whether unzip finds the archive sound: its own test of every entry, run as a process.
bool UnzipAccepts(const std::string& path) {
  // The file actions send only the child's standard output to /dev/null; the test's own output is
  // untouched.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The path goes to unzip as one argument with no shell between, so blanks, quotes and "$(" in a
  // name arrive unchanged.
  const char* argv[] = {"unzip", "-tq", path.c_str(), nullptr};
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // waitpid runs only when the spawn succeeded: with pid still at -1 it would wait for any child
  // at all. If unzip cannot be started the answer is false, as for a broken archive.
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Main menu 2, existing-file menu 1, then the number the picker shows for `source` (the
// question files sorted by character codes).
KeyScript FromPicker(const std::map<std::string, std::string>& files, const std::string& source) {
  // Rebuilds the picker's list from the files the test put there, so a question file that is only
  // added by a prepare step would shift the numbers unnoticed.
  std::vector<std::string> listed;
  for (const auto& [name, content] : files) {
    // The last four characters are compared in capitals, so "quiz.ttf" is listed too; a name
    // shorter than four gets an empty ending and is left out.
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
    if (ext == ".TTF") listed.push_back(name);
  }
  // Compares bytes as unsigned, because char may be signed and a byte above 127 would then sort
  // before the letters.
  std::sort(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  // The picker counts from 1: with OTHER.TTF and QUIZ.TTF, QUIZ.TTF is found at index 1 and gets
  // the number 2. A source that is not among the files would silently give a number one past the
  // end.
  const auto at = std::find(listed.begin(), listed.end(), source);
  KeyScript keys;
  keys.Keys("21").Line(std::to_string(at - listed.begin() + 1));
  return keys;
}

// A std::set iterates in ascending order, so the vector comes out sorted, ready to be compared
// with TempDir::Names().
std::vector<std::string> Sorted(const std::set<std::string>& names) {
  return {names.begin(), names.end()};
}

// The plain path from start to end: QUIZ.TTF is picked as number 2, converted, kept with "n", and
// the program left with "e".
TEST(ConvertTest, TheChosenFileBecomesTheGameFile) {
  SessionOptions options;
  // A transfer file left by an earlier run is replaced by the copy.
  options.files = {
      {"OTHER.TTF", "t>other\r\n"}, {"QUIZ.TTF", kQuiz}, {"trivia.q&a", "left by an earlier run"}};
  options.keys = FromPicker(options.files, "QUIZ.TTF");
  options.keys.Keys("n").Keys("e").Keys(kUnasked);
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.strokes_left, 1u);
  const std::size_t success = WaitShowing(result, 5, SuccessLines("QUIZ.TTF")[0]);
  ASSERT_LT(success, result.wait_screens.size()) << result.Dump();
  std::map<int, std::string> rows = RowsFrom(5, SuccessLines("QUIZ.TTF"));
  rows[1] = kTitleRow;
  rows[3] = " the QUIZ.TTF file is being converted";
  ExpectRows(result.wait_screens[success], rows);
  ASSERT_LT(success + 1, result.wait_screens.size());
  // The very next wait must already show the exit question, with the seven success lines gone from
  // the body.
  ExpectRows(result.wait_screens[success + 1],
             {{1, kTitleRow}, {3, " press E to exit program or any other key to continue"}});
  ExpectRows(result.screen, {});

  const TempDir& dir = *result.dir;
  // Neither trivia.q&a nor the archiver's working name may remain, although the run started with
  // an old trivia.q&a.
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"OTHER.TTF", "QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  EXPECT_EQ(dir.Read("QUIZ.TTF"), kQuiz);
  EXPECT_EQ(Archived(dir, "QUIZ.TRV"), kQuiz);
  // Compared with == inside EXPECT_TRUE, so that a mismatch does not print the whole archiver into
  // the test's output.
  EXPECT_TRUE(dir.Read("quorbelt.dat") == ReadAll(ArchiverPath()));
}

// The archiver installed with the program, linked into the folder: it is found and run
// through the link, and the link itself (never its target) takes the working name and back,
// also when a run that ended midway left it under the working name.
TEST(ConvertTest, AnArchiverLinkedIntoTheFolderRunsAndStaysALink) {
  // When converts is false the run gets no keys and converts nothing, so the link found as zip.exe
  // must get its stored name back without a conversion.
  struct Case {
    const char* what;
    const char* link;
    bool converts;
  };
  const Case kCases[] = {
      {"linked under its stored name", "quorbelt.dat", true},
      {"left under its working name", "zip.exe", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir installed;
    installed.Write("quorbelt.dat", ReadAll(ArchiverPath()));
    // The program is started through the link, so it is the target that needs the execute
    // permission.
    ASSERT_EQ(::chmod(installed.PathOf("quorbelt.dat").c_str(), 0755), 0);
    const std::string target = installed.PathOf("quorbelt.dat");
    SessionOptions options;
    // By default a session's folder gets its own quorbelt.dat, which would make the symlink call
    // fail on a name already taken.
    options.archiver = false;
    options.files = {{"QUIZ.TTF", kQuiz}};
    options.prepare = [&](TempDir& dir) {
      ASSERT_EQ(::symlink(target.c_str(), dir.PathOf(c.link).c_str()), 0);
    };
    if (c.converts) {
      options.keys = FromPicker(options.files, "QUIZ.TTF");
      options.keys.Keys("n").Keys("e");
    }
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, 0) << result.Dump();
    const TempDir& dir = *result.dir;
    std::set<std::string> names = {"QUIZ.TTF", "quorbelt.dat"};
    if (c.converts) names.insert("QUIZ.TRV");
    EXPECT_EQ(dir.Names(), Sorted(names)) << result.Dump();
    if (c.converts) {
      EXPECT_EQ(Archived(dir, "QUIZ.TRV"), kQuiz);
    }
    std::error_code error;
    // For a plain file read_symlink sets the error and returns an empty path, so a copy put in the
    // link's place fails here.
    EXPECT_EQ(std::filesystem::read_symlink(dir.PathOf("quorbelt.dat"), error), target);
    // The installed folder must still hold the archiver under its own name: renaming the target
    // instead of the link would show here.
    EXPECT_EQ(installed.Names(), std::vector<std::string>{"quorbelt.dat"});
    EXPECT_TRUE(installed.Read("quorbelt.dat") == ReadAll(ArchiverPath()));
  }
}

// Converts a file made in the same run. If the slot still named AAA.TTF, the success line and the
// game file's name would both come out wrong.
TEST(ConvertTest, TheFileJustWrittenIsConvertedFromTheNextActionMenu) {
  SessionOptions options;
  // AAA.TTF holds slot 1 of the saved-file list until the new file takes it over.
  options.files = {{"AAA.TTF", "t>first\r\n"}};
  options.keys.Keys("1");
  NewFile(options.keys, "quiz", "Rivers", "Ann");
  Enter(options.keys, {{"Which river is the longest?"}, {"Nile", "Amazon"}, "1", {}});
  // After the review, "c" starts the conversion from the next-action menu, with no picker in
  // between; "n" keeps the source and "e" leaves.
  Review(options.keys, "y").Keys("c").Keys("n").Keys("e").Keys(kUnasked);
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.strokes_left, 1u);
  const std::size_t success = WaitShowing(result, 5, SuccessLines("QUIZ.TTF")[0]);
  ASSERT_LT(success, result.wait_screens.size()) << result.Dump();
  // The menu cleared the whole screen, the title line too.
  std::map<int, std::string> rows = RowsFrom(5, SuccessLines("QUIZ.TTF"));
  rows[3] = " the QUIZ.TTF file is being converted";
  ExpectRows(result.wait_screens[success], rows);

  const TempDir& dir = *result.dir;
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"AAA.TTF", "QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
  const std::string written = dir.Read("QUIZ.TTF");
  // rfind with position 0 matches only at the start, so this checks the beginning of the file; the
  // rest is covered by comparing the archive with all of it.
  EXPECT_EQ(written.rfind("t>Rivers\r\nb>Ann\r\nq>Which river is the longest?\r\n", 0), 0u);
  EXPECT_EQ(Archived(dir, "QUIZ.TRV"), written);
}

// Two questions follow each other: delete the source, then exit or go on. A declined exit
// ("{Esc}n") at either one counts as its answer, as a key other than "y" or "e", and the question
// is not asked again.
TEST(ConvertTest, AfterSuccessTheFileMayBeDeletedThenTheRunEndsOrStartsAgain) {
  struct Case {
    const char* name;
    const char* delete_answer;
    const char* end_answer;
    bool deleted;
    bool restarts;
  };
  const Case kCases[] = {
      {"n, e", "n", "e", false, false},
      {"y, E", "y", "E", true, false},
      {"Y, other key", "Y", "x", true, true},
      {"declined exit, Enter", "{Esc}n", "{Enter}", false, true},
      {"y, declined exit", "y", "{Esc}n", true, true},
      {"n, confirmed exit", "n", "{Esc}y", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.files = {{"OTHER.TTF", "t>other\r\n"}, {"QUIZ.TTF", kQuiz}};
    options.keys = FromPicker(options.files, "QUIZ.TTF");
    options.keys.Keys(c.delete_answer).Keys(c.end_answer);
    // After a restart the main menu comes again; leave it through the exit question.
    if (c.restarts) options.keys.Keys("{Esc}y");
    // Comes last whatever the case adds, so a strokes_left of 1 holds for the runs that restart
    // and for those that end.
    options.keys.Keys(kUnasked);
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.strokes_left, 1u);
    const std::size_t press_e =
        WaitShowing(result, 3, " press E to exit program or any other key to continue");
    ASSERT_LT(press_e, result.wait_screens.size()) << result.Dump();
    // The deletion line on row 12 is blanked at once with the rest of the body.
    ExpectRows(result.wait_screens[press_e],
               {{1, kTitleRow}, {3, " press E to exit program or any other key to continue"}});
    // The search starts after the exit question, because the main menu was already shown once at
    // the start and would be found there in every case.
    const std::size_t menu_again =
        WaitShowing(result, 3, " 1 = create a new question and answer file", press_e + 1);
    EXPECT_EQ(menu_again < result.wait_screens.size(), c.restarts);
    ExpectRows(result.screen, {});

    const TempDir& dir = *result.dir;
    EXPECT_EQ(dir.Exists("QUIZ.TTF"), !c.deleted);
    // Deleting the source must not touch the game file, so this holds in all six cases.
    EXPECT_EQ(Archived(dir, "QUIZ.TRV"), kQuiz);
    EXPECT_TRUE(dir.Exists("OTHER.TTF"));
  }
}

// Only "y" in either case replaces the file. Any other answer ends the program, so the old content
// and the list of names must be as before.
TEST(ConvertTest, AnExistingGameFileIsReplacedOnlyOnRequest) {
  struct Case {
    const char* name;
    const char* answer;
    bool replaced;
  };
  const Case kCases[] = {
      {"y", "y", true},
      {"Y", "Y", true},
      {"n", "n", false},
      {"other key", "x", false},
      {"declined exit", "{Esc}n", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    // The old content is no ZIP archive, so Archived can give kQuiz only when the file was really
    // replaced.
    options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", "an older game file"}};
    options.keys = FromPicker(options.files, "QUIZ.TTF");
    options.keys.Keys(c.answer);
    // Only a conversion leads on to the delete and exit questions; after a refusal these two keys
    // would be left over and spoil the count.
    if (c.replaced) options.keys.Keys("ne");
    options.keys.Keys(kUnasked);
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.strokes_left, 1u);
    const std::size_t question = WaitShowing(result, 3, " a QUIZ.TRV file already exists");
    ASSERT_LT(question, result.wait_screens.size()) << result.Dump();
    EXPECT_EQ(RowOf(result.wait_screens[question], 4), " over write file Y or N");

    const TempDir& dir = *result.dir;
    if (c.replaced) {
      // The whole screen is cleared, the title line too, before the conversion.
      const std::size_t success = WaitShowing(result, 5, SuccessLines("QUIZ.TTF")[0]);
      ASSERT_LT(success, result.wait_screens.size()) << result.Dump();
      std::map<int, std::string> rows = RowsFrom(5, SuccessLines("QUIZ.TTF"));
      rows[3] = " the QUIZ.TTF file is being converted";
      ExpectRows(result.wait_screens[success], rows);
      EXPECT_EQ(Archived(dir, "QUIZ.TRV"), kQuiz);
    } else {
      EXPECT_EQ(dir.Read("QUIZ.TRV"), "an older game file");
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}));
    }
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kQuiz);
    EXPECT_TRUE(dir.Read("quorbelt.dat") == ReadAll(ArchiverPath()));
  }
}

// The advice is written below the question without clearing it, so rows 3 and 4 still show the
// question above rows 5 to 9.
TEST(ConvertTest, DecliningToReplaceTheGameFileEndsWithTheAdvice) {
  SessionOptions options;
  options.files = {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", "an older game file"}};
  options.keys = FromPicker(options.files, "QUIZ.TTF");
  options.keys.Keys("n").Keys(kUnasked);
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0);
  ExpectRows(result.screen,
             {{1, kTitleRow},
              {3, " a QUIZ.TRV file already exists"},
              {4, " over write file Y or N"},
              {5, " please rename or delete the QUIZ.TRV file"},
              {6, " before you try to convert the QUIZ.TTF question and answer file"},
              {7, " if you have any trouble please write or call me"},
              {8, " quiz@example.org"},
              {9, " 555-0199"}});
  // The program places the cursor on row 11 before it ends, clear of the last line of advice on
  // row 9.
  EXPECT_EQ(result.screen.CursorRow(), 11);
  EXPECT_EQ(result.screen.CursorColumn(), 1);
}

// A folder that finds a name in any case and spells the game file in capitals, as Windows
// does with a WORLD.TRV when world.TRV is asked for.
class CapitalGameFile : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  // Only the spelling is changed. On disk the file stays quiz.TRV, and other names and calls go to
  // the real file system.
  std::string NameOnDisk(const std::string& name) override {
    return name == "quiz.TRV" ? "QUIZ.TRV" : FileSystemWrapper::NameOnDisk(name);
  }
};

// The question and the advice must use the folder's spelling, QUIZ.TRV, while the source keeps the
// spelling it was picked by, quiz.TTF.
TEST(ConvertTest, TheExistingGameFileIsNamedAsTheFolderSpellsIt) {
  SessionOptions options;
  options.files = {{"quiz.TTF", kQuiz}, {"quiz.TRV", "an older game file"}};
  options.wrap_files = [](FileSystem& real) -> std::unique_ptr<FileSystem> {
    return std::make_unique<CapitalGameFile>(real);
  };
  options.keys = FromPicker(options.files, "quiz.TTF");
  options.keys.Keys("n").Keys(kUnasked);
  const SessionResult result = RunSession(std::move(options));

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(RowOf(result.screen, 3), " a QUIZ.TRV file already exists");
  EXPECT_EQ(RowOf(result.screen, 5), " please rename or delete the QUIZ.TRV file");
  EXPECT_EQ(RowOf(result.screen, 6),
            " before you try to convert the quiz.TTF question and answer file");
  EXPECT_EQ(result.dir->Read("quiz.TRV"), "an older game file");
}

// The program judges by the game file alone, so a script that ends with 0 but writes nothing fails
// just like one that cannot be started. "not executable" is the real archiver, kept from running
// only by its mode.
TEST(ConvertTest, AnArchiverThatLeavesNoGameFileGivesTheFailureScreen) {
  struct Case {
    const char* name;
    std::string program;
    mode_t mode;
  };
  const Case kCases[] = {
      {"writes nothing", "#!/bin/sh\nexit 0\n", 0755},
      {"fails loudly", "#!/bin/sh\necho cannot pack >&2\necho working\nexit 1\n", 0755},
      {"not executable", ReadAll(ArchiverPath()), 0644},
      {"not a program", "this is no program\n", 0755},
      {"empty", "", 0755},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.archiver = false;
    options.files = {{"QUIZ.TTF", kQuiz}, {"quorbelt.dat", c.program}};
    // The mode is set here because SessionOptions::files gives only names and contents.
    options.prepare = [&c](TempDir& dir) { ::chmod(dir.PathOf("quorbelt.dat").c_str(), c.mode); };
    options.keys = FromPicker(options.files, "QUIZ.TTF");
    options.keys.Keys(kUnasked);
    const SessionResult result = RunSession(std::move(options));

    // The failure screen ends the run normally: the status is 0 and no key is asked for.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.strokes_left, 1u);
    // Written on the bottom row: each line end scrolls everything up, the title line too.
    ExpectRows(result.screen,
               RowsFrom(19, {" for some reason the QUIZ.TRV file did not get converted",
                             "to a file that can be used with the trivia game.",
                             " please write or call me and I will try to help you",
                             " quiz@example.org", " 555-0199"}));
    // Six lines are written from row 25, each scrolling the screen by one, so the first ends on
    // row 25 - 6 = 19. The cursor is then put back on row 25, column 1.
    EXPECT_EQ(result.screen.CursorRow(), 25);
    EXPECT_EQ(result.screen.CursorColumn(), 1);

    const TempDir& dir = *result.dir;
    // A failed conversion still clears up: no transfer file, no working name and no half-made game
    // file stay behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"QUIZ.TTF", "quorbelt.dat"}));
    EXPECT_EQ(dir.Read("QUIZ.TTF"), kQuiz);
    EXPECT_TRUE(dir.Read("quorbelt.dat") == c.program);
    struct stat info;
    ASSERT_EQ(::stat(dir.PathOf("quorbelt.dat").c_str(), &info), 0);
    // The archiver is renamed and back, not rewritten, so its permission bits must be the ones the
    // case set; the mask drops the file type bits.
    EXPECT_EQ(info.st_mode & 0777, c.mode);
  }
}

// The real file system, except that one file vanishes just before the program first opens
// or renames it.
class VanishingFile : public FileSystemWrapper {
 public:
  VanishingFile(FileSystem& real, std::string name)
      : FileSystemWrapper(real), name_(std::move(name)) {}
  // Each override removes the file first and then passes the call on, so the error the program
  // sees comes from the real file system.
  int Open(const std::string& name, int flags, mode_t mode) override {
    Vanish(name);
    return FileSystemWrapper::Open(name, flags, mode);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Vanish(from);
    return FileSystemWrapper::RenameNoReplace(from, to);
  }
  int RenameReplace(const std::string& from, const std::string& to) override {
    Vanish(from);
    return FileSystemWrapper::RenameReplace(from, to);
  }

 private:
  // Works once. gone_ makes sure that a file created later under the same name stays, and names
  // must match exactly.
  void Vanish(const std::string& name) {
    if (name != name_ || gone_) return;
    gone_ = true;
    // Goes straight to the wrapped file system, so the removal does not pass through this class
    // again.
    target().Unlink(name);
  }
  std::string name_;
  bool gone_ = false;
};

// Unlike a failed archiver, a file error stops the run at once and leaves the folder as it stands
// at that moment. names_after thus also shows the order of the steps: trivia.q&a is there when the
// archiver's rename fails, because the copy comes first.
TEST(ConvertTest, AFileErrorEndsTheRunWithTheErrorReportAndPutsNothingBack) {
  struct Case {
    const char* name;
    const char* error;
    std::function<void(TempDir&)> prepare;
    // Null means that the real file system is used without the wrapper.
    const char* vanishing;  // a file that is gone when the program first uses it
    std::vector<std::string> names_after;
  };
  const Case kCases[] = {
      {"zip.exe already there",
       "File already exists",
       [](TempDir& dir) { dir.Write("zip.exe", "some other program"); },
       nullptr,
       {"QUIZ.TTF", "quorbelt.dat", "trivia.q&a", "zip.exe"}},
      {"archiver data file gone",
       "File not found",
       nullptr,
       "quorbelt.dat",
       {"QUIZ.TTF", "trivia.q&a"}},
      {"archiver took its own file away",
       "File not found",
       [](TempDir& dir) {
         // The script deletes the name it runs under, so the program finds nothing to rename back
         // to quorbelt.dat.
         dir.Write("quorbelt.dat", "#!/bin/sh\nrm -f zip.exe\n");
         ::chmod(dir.PathOf("quorbelt.dat").c_str(), 0755);
       },
       nullptr,
       {"QUIZ.TTF", "trivia.q&a"}},
      {"source gone before the copy", "File not found", nullptr, "QUIZ.TTF", {"quorbelt.dat"}},
      // A transfer file left by an earlier run must not be packed in the source's place.
      {"source gone, old transfer file left over",
       "File not found",
       [](TempDir& dir) { dir.Write("trivia.q&a", "STALE\r\n"); },
       "QUIZ.TTF",
       {"quorbelt.dat"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.interactive = false;
    options.files = {{"QUIZ.TTF", kQuiz}};
    options.prepare = c.prepare;
    if (c.vanishing != nullptr)
      options.wrap_files = [&c](FileSystem& real) -> std::unique_ptr<FileSystem> {
        // The wrapper lives as long as the session needs it, while the lambda holds c by
        // reference, which is valid until the loop's next turn.
        return std::make_unique<VanishingFile>(real, c.vanishing);
      };
    options.keys = FromPicker(options.files, "QUIZ.TTF");
    options.keys.Keys(kUnasked);
    const SessionResult result = RunSession(std::move(options));

    // A file error is told apart from the failure screen, which ends with status 0.
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.strokes_left, 1u);
    const std::string report = std::string(c.error) + " in line No line number in module QUORBELT";
    EXPECT_NE(result.Dump().find(report), std::string::npos) << result.Dump();

    const TempDir& dir = *result.dir;
    EXPECT_EQ(dir.Names(), c.names_after);
    // What is left keeps its content: nothing was put back or written over.
    const std::map<std::string, std::string> kContents = {
        {"QUIZ.TTF", kQuiz},
        {"trivia.q&a", kQuiz},
        {"zip.exe", "some other program"},
        {"quorbelt.dat", ReadAll(ArchiverPath())}};
    // The names were checked above, so this walks exactly the files that are left. A leftover
    // trivia.q&a must equal kQuiz, so the old "STALE" text would fail here.
    for (const std::string& name : dir.Names()) {
      SCOPED_TRACE(name);
      const auto it = kContents.find(name);
      ASSERT_NE(it, kContents.end());
      EXPECT_TRUE(dir.Read(name) == it->second);
    }
  }
}

// Names with wildcards, blanks, shell characters or a leading dash must reach the file calls and
// the archiver as they are. A shell that ran "touch MADE" would leave a file MADE, which the check
// of the names would catch.
TEST(ConvertTest, ANameIsAlwaysThatOneFile) {
  struct Case {
    std::string source;
    std::set<std::string> others;  // files a name taken apart or matched as a pattern would reach
  };
  // The two long names have 248 + 4 = 252 and 251 + 4 = 255 bytes.
  const Case kCases[] = {
      {"A*.TTF", {"AB.TTF", "AB.TRV", "A.TRV"}},
      {"Q?.TTF", {"QX.TTF", "QX.TRV"}},
      {"MY QUIZ.TTF", {"MY", "QUIZ.TTF", "QUIZ.TRV"}},
      {"A;B.TTF", {"A", "B.TTF"}},
      {"R&D.TTF", {"R", "D.TTF"}},
      {"IT'S.TTF", {"ITS.TTF", "ITS.TRV"}},
      {"SAY \"HI\".TTF", {"SAY", "HI.TTF", "SAY HI.TTF"}},
      {"$(touch MADE).TTF", {}},
      {"`touch MADE`.TTF", {}},
      {"-ex.TTF", {"ex.TTF"}},
      // The longest names the folder can hold: the archiver's own files must fit beside them.
      {std::string(248, 'L') + ".TTF", {}},
      {std::string(251, 'M') + ".TTF", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    // Swaps the last three characters, so every source here must end in a three-letter extension:
    // "A*.TTF" gives "A*.TRV".
    const std::string game = c.source.substr(0, c.source.size() - 3) + "TRV";
    SessionOptions options;
    options.files = {{c.source, kQuiz}, {game, "an older game file"}};
    for (const std::string& other : c.others) options.files[other] = "not to be touched";
    // Must come after the other files are added, because they count in the picker: D.TTF sorts
    // before R&D.TTF, which thus gets number 2.
    options.keys = FromPicker(options.files, c.source);
    // Replace the older game file, delete the source, exit.
    options.keys.Keys("yye").Keys(kUnasked);
    const SessionResult result = RunSession(std::move(options));

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.strokes_left, 1u);
    const TempDir& dir = *result.dir;
    std::set<std::string> expected = c.others;
    // The source is missing from the expected names on purpose, since the second "y" deletes it;
    // the others must all still be there.
    expected.insert({game, "quorbelt.dat"});
    EXPECT_EQ(dir.Names(), Sorted(expected));
    for (const std::string& other : c.others) EXPECT_EQ(dir.Read(other), "not to be touched");
    EXPECT_EQ(Archived(dir, game), kQuiz);
    // unzip takes "*" and "?" in an archive's name as patterns.
    if (game.find_first_of("*?") == std::string::npos) {
      // A second reader besides libzip, so that the archive is not judged by one library alone.
      EXPECT_TRUE(UnzipAccepts(dir.PathOf(game)));
    }
  }
}

}  // namespace

}  // namespace vellicor::testing

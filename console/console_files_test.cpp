// The console's file and command operations over the real file system, on both systems;
// the few cases of one system alone stand at the end.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "testing/child_process.h"
#include "testing/error_code_of.h"
#include "testing/fake_terminal.h"
#include "testing/faulty_files.h"
#include "testing/listed_names.h"
#include "testing/temp_dir.h"
#ifndef _WIN32
#include "testing/sleeping_call.h"
#endif

namespace vellicor {
namespace {

using testing::ErrorCodeOf;
using testing::FakeTerminal;
using testing::FaultyFileSystem;
using testing::FileOp;
using testing::TempDir;

// Runs the console's file, search, channel and command calls against a real temporary folder, with
// a fake terminal in place of the screen. A test prepares the folder through dir_, calls the
// console, then compares both the thrown error code and what the folder or screen holds
// afterwards. Where a system call has to fail, the test wraps files_ in a faulty file system and
// builds another console over it. The tests of the folder lock bring in a second process or thread
// that competes for the same folder.
class ConsoleFilesTest : public ::testing::Test {
 protected:
  // The loop has to stop at the empty text: the console drops its listing there, and one more
  // FindNext would throw instead of answering.
  std::vector<std::string> SearchAll(std::string_view pattern) {
    std::vector<std::string> found;
    for (std::string name = console_.FindFirst(pattern); !name.empty(); name = console_.FindNext())
      found.push_back(name);
    return found;
  }

  // The order of these members matters: files_ takes its path from dir_, and console_ keeps
  // references to terminal_ and files_, so it is built last and destroyed first.
  TempDir dir_;
  DirectoryFileSystem files_{dir_.path()};
  FakeTerminal terminal_;
  Console console_{terminal_, files_};
};

// Returning the last match does not end a search. The first FindNext reads on to the end of the
// listing, answers with the empty text and drops the listing; the second then finds no search to
// continue and throws.
TEST_F(ConsoleFilesTest, SearchReturnsTheStoredNameThenEndsAndThenFails) {
  dir_.Write("quiz.ttf", "t>q\r\n");
  EXPECT_EQ(console_.FindFirst("*.ttf"), "quiz.ttf");
  EXPECT_EQ(console_.FindNext(), "");
  EXPECT_EQ(ErrorCodeOf([&] { console_.FindNext(); }),
            static_cast<int>(ErrorCode::kIllegalFunctionCall));
}

TEST_F(ConsoleFilesTest, SearchMatchesWithoutRegardToCaseAndOnlyRegularFiles) {
  dir_.Write("QUIZ.TTF", "");
  dir_.Write("b.Ttf", "");
  dir_.Write("notes.txt", "");
  // This name and the folder below both fit "*.ttf", so it is their kind, not the pattern, that
  // keeps them out of the result.
  dir_.Write(".hidden.ttf", "");
  dir_.MakeFolder("dir.ttf");
  // Where links can be made and are seen as links.
  if (testing::LinksAreSeen()) dir_.MakeLink("link.ttf", "QUIZ.TTF");
  std::vector<std::string> found = SearchAll("*.ttf");
  std::vector<std::string> listed;
  ASSERT_EQ(testing::ListedNames(files_, listed), 0);
  // With the one name that does not fit the pattern taken out, the plain listing must equal the
  // search result, element by element.
  listed.erase(std::remove(listed.begin(), listed.end(), "notes.txt"), listed.end());
  EXPECT_EQ(found, listed);  // directory order, unsorted
  // The order of a directory differs between systems, so the fixed expectation needs a sorted
  // list. The comparison is by character code, which puts "QUIZ.TTF" before "b.Ttf".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"QUIZ.TTF", "b.Ttf"}));
}

TEST_F(ConsoleFilesTest, SearchWithoutMatchIsNotActive) {
  EXPECT_EQ(ErrorCodeOf([&] { console_.FindNext(); }),
            static_cast<int>(ErrorCode::kIllegalFunctionCall));
  dir_.Write("a.txt", "");
  // FindFirst itself reads to the end when nothing matches and drops the listing on the way, so
  // the FindNext after it fails just as it did before there was a search.
  EXPECT_EQ(console_.FindFirst("*.ttf"), "");
  EXPECT_EQ(ErrorCodeOf([&] { console_.FindNext(); }),
            static_cast<int>(ErrorCode::kIllegalFunctionCall));
  // A new search starts over.
  EXPECT_EQ(console_.FindFirst("a.*"), "a.txt");
  // The search for "a.*" is still open here, and FindFirst discards it. A pattern without
  // wildcards is still compared without regard to case, and the answer is the stored spelling, not
  // the one asked for.
  EXPECT_EQ(console_.FindFirst("A.TXT"), "a.txt");
  EXPECT_EQ(console_.FindNext(), "");
}

TEST_F(ConsoleFilesTest, FailingListingIsReported) {
  FaultyFileSystem faulty(files_);
  faulty.FailCall(FileOp::kList, 1, EIO);
  Console console(terminal_, faulty);
  EXPECT_EQ(ErrorCodeOf([&] { console.FindFirst("*.ttf"); }),
            static_cast<int>(ErrorCode::kDeviceIoError));
}

TEST_F(ConsoleFilesTest, FindExactIsNoSearch) {
  dir_.Write("axb.ttf", "");
  dir_.Write("zip.exe", "");
  dir_.MakeFolder("folder");
  struct Case {
    const char* name;
    const char* result;
  };
  // "a?b.ttf" would match axb.ttf as a pattern, but here it is a plain name that no file has. A
  // folder, a path and the empty name also give the empty text rather than an error, whereas
  // RenameFile throws kBadFileName for "../zip.exe".
  const Case kCases[] = {
      {"axb.ttf", "axb.ttf"}, {"a?b.ttf", ""}, {"*.ttf", ""},      {"zip.exe", "zip.exe"},
      {"trivia.tmp", ""},     {"folder", ""},  {"../zip.exe", ""}, {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console_.FindExact(c.name), c.result);
  }
}

TEST_F(ConsoleFilesTest, RenameNeverReplacesAndRefusesFilesInUse) {
  struct Case {
    const char* label;
    const char* from;
    const char* to;
    ErrorCode code;
  };
  // RenameFile checks the form of both names, then the open channels, then the old file, and
  // leaves a taken new name to the rename itself. The cases stop at different points of that
  // sequence. A folder under the old name counts as a missing file.
  const Case kCases[] = {
      {"new name taken", "zip.exe", "quorbelt.dat", ErrorCode::kFileAlreadyExists},
      {"old name missing", "missing", "new", ErrorCode::kFileNotFound},
      {"old name is a directory", "folder", "new", ErrorCode::kFileNotFound},
      {"old file open", "open.ttf", "new", ErrorCode::kFileAlreadyOpen},
      {"new name open", "zip.exe", "open.ttf", ErrorCode::kFileAlreadyOpen},
      {"directory in the name", "zip.exe", "../zip.exe", ErrorCode::kBadFileName},
  };
  dir_.Write("zip.exe", "archiver");
  dir_.Write("quorbelt.dat", "other");
  dir_.MakeFolder("folder");
  console_.OpenForAppend(2, "open.ttf");
  // Taken after the channel is opened, so that whatever the opening puts in the folder belongs to
  // the state that the refused renames must leave alone.
  const std::vector<std::string> before = dir_.Names();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorCodeOf([&] { console_.RenameFile(c.from, c.to); }), static_cast<int>(c.code));
    EXPECT_EQ(dir_.Names(), before);
  }
  EXPECT_EQ(dir_.Read("zip.exe"), "archiver");
  EXPECT_EQ(dir_.Read("quorbelt.dat"), "other");

  // One rename that must succeed, so that the table above cannot pass merely because renaming
  // fails altogether.
  dir_.Write("zip.exe.2", "x");
  console_.CloseFile(2);
  console_.RenameFile("zip.exe.2", "new");
  EXPECT_EQ(dir_.Read("new"), "x");
  EXPECT_FALSE(dir_.Exists("zip.exe.2"));
}

// The old file's place taken in one step; what its deletion would refuse is refused too, and
// then nothing changes.
TEST_F(ConsoleFilesTest, ReplaceTakesTheOldFilesPlaceOrChangesNothing) {
  struct Case {
    const char* label;
    const char* from;
    const char* to;
    ErrorCode code;
  };
  // ReplaceFile looks at the old file before the new one: KEPT.TRV is refused before NEW is looked
  // up, and the case without a new file needs an existing QUIZ.TRV to get that far. A folder in
  // the old file's place is reported as not found, because the lookup accepts regular files alone.
  const Case kCases[] = {
      {"old file write-protected", "NEW", "KEPT.TRV", ErrorCode::kPathFileAccessError},
      {"no old file", "NEW", "NONE.TRV", ErrorCode::kFileNotFound},
      {"no new file", "NONE", "QUIZ.TRV", ErrorCode::kFileNotFound},
      {"a folder in the old file's place", "NEW", "folder", ErrorCode::kFileNotFound},
      {"old file open", "NEW", "open.ttf", ErrorCode::kFileAlreadyOpen},
      {"directory in the name", "NEW", "../QUIZ.TRV", ErrorCode::kBadFileName},
  };
  dir_.Write("NEW", "new");
  dir_.Write("QUIZ.TRV", "old");
  dir_.Write("KEPT.TRV", "kept");
  dir_.MakeReadOnly("KEPT.TRV");
  dir_.MakeFolder("folder");
  console_.OpenForAppend(2, "open.ttf");
  const std::vector<std::string> before = dir_.Names();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorCodeOf([&] { console_.ReplaceFile(c.from, c.to); }), static_cast<int>(c.code));
    EXPECT_EQ(dir_.Names(), before);
  }
  EXPECT_EQ(dir_.Read("KEPT.TRV"), "kept");
  console_.CloseFile(2);

  console_.ReplaceFile("NEW", "QUIZ.TRV");
  EXPECT_EQ(dir_.Read("QUIZ.TRV"), "new");
  EXPECT_FALSE(dir_.Exists("NEW"));
}

TEST_F(ConsoleFilesTest, DeleteRemovesExactlyTheNamedFile) {
  dir_.Write("a.ttf", "gone");
  // Neighbours whose names begin with, or resemble, the deleted one; they would go too if the name
  // were treated as a prefix or a loose pattern.
  dir_.Write("a.ttf.bak", "keep");
  dir_.Write("abc.ttf", "keep");
  console_.DeleteFile("a.ttf");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.ttf.bak", "abc.ttf"}));

  dir_.MakeFolder("folder");
  console_.OpenForAppend(2, "abc.ttf");
  struct Case {
    const char* name;
    ErrorCode code;
  };
  // The first case depends on the deletion above: a.ttf existed until then.
  const Case kCases[] = {
      {"a.ttf", ErrorCode::kFileNotFound},
      {"folder", ErrorCode::kFileNotFound},
      {"abc.ttf", ErrorCode::kFileAlreadyOpen},
      {"../abc.ttf", ErrorCode::kBadFileName},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorCodeOf([&] { console_.DeleteFile(c.name); }), static_cast<int>(c.code));
  }
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.ttf.bak", "abc.ttf", "folder"}));
}

// A whole file takes the name in one step, over a file of the name, never over one that nobody
// may write or one that a channel has open.
TEST_F(ConsoleFilesTest, AWholeFileTakesItsNameUnlessTheFileThereIsProtectedOrOpen) {
  struct Case {
    const char* label;
    const char* name;
    const char* old;  // nullptr: no file
    bool protect;
    bool open;
    int code;  // 0: written
  };
  const Case kCases[] = {
      {"a free name", "NEW.TTF", nullptr, false, false, 0},
      {"over a file", "QUIZ.TTF", "t>old\r\n", false, false, 0},
      {"over a write-protected file", "QUIZ.TTF", "t>old\r\n", true, false,
       static_cast<int>(ErrorCode::kPathFileAccessError)},
      {"over a file open on a channel", "QUIZ.TTF", "t>old\r\n", false, true,
       static_cast<int>(ErrorCode::kFileAlreadyOpen)},
      {"no name of the folder", "../QUIZ.TTF", nullptr, false, false,
       static_cast<int>(ErrorCode::kBadFileName)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // A folder and console for each case, hiding the fixture's own, so that a protected or open
    // QUIZ.TTF does not carry over into the next case.
    TempDir dir;
    DirectoryFileSystem files(dir.path());
    FakeTerminal terminal;
    Console console(terminal, files);
    if (c.old != nullptr) dir.Write(c.name, c.old);
    if (c.protect) dir.MakeReadOnly(c.name);
    if (c.open) console.OpenForAppend(2, c.name);
    // ErrorCodeOf gives 0 when nothing is thrown, which is why 0 stands for "written" in the
    // table.
    EXPECT_EQ(ErrorCodeOf([&] { console.WriteWholeFile(c.name, "t>new\r\nb>me\r\n", true); }),
              c.code);
    // Nothing was written on the channel, so closing it leaves the old bytes, and a difference
    // found below would come from WriteWholeFile.
    if (c.open) console.CloseAll();
    if (c.code == 0) {
      EXPECT_EQ(dir.Read(c.name), "t>new\r\nb>me\r\n");
    } else if (c.old != nullptr) {
      EXPECT_EQ(dir.Read(c.name), c.old);
    }
    // The write-protected case is refused at the commit, when the temporary file has already been
    // made and filled. Its hidden name must be gone by then, after a failure as after a success.
    for (const std::string& name : dir.Names()) EXPECT_FALSE(name.starts_with(".")) << name;
  }
}

// A file nobody may write is protected by its owner: it is not deleted, whoever runs the
// program, but it can still be found and renamed.
TEST_F(ConsoleFilesTest, AReadOnlyFileIsNotDeleted) {
  dir_.Write("QUIZ.TTF", "t>kept\r\n");
  dir_.MakeReadOnly("QUIZ.TTF");
  EXPECT_EQ(ErrorCodeOf([&] { console_.DeleteFile("QUIZ.TTF"); }),
            static_cast<int>(ErrorCode::kPathFileAccessError));
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "t>kept\r\n");
  EXPECT_EQ(console_.FindExact("QUIZ.TTF"), "QUIZ.TTF");
  // The lookup reports a write-protected file with a value of its own that is not negative.
  // RenameFile stops at negative results alone and so goes on, while DeleteFile tests for that
  // value and refuses.
  console_.RenameFile("QUIZ.TTF", "OLD.TTF");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"OLD.TTF"}));
  // With the owner's write permission back, the same deletion goes through, which shows that the
  // permission was the reason for the refusal.
  std::filesystem::permissions(dir_.PathOf("OLD.TTF"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  console_.DeleteFile("OLD.TTF");
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(ConsoleFilesTest, FileSystemFailuresBecomeTheirCodes) {
  struct Case {
    const char* label;
    FileOp op;
    int error_number;
    std::function<void(Console&)> call;
    ErrorCode code;
  };
  // The code depends on the action as well as on the error number: EIO is kDeviceIoError in a
  // search but kDeviceFault in a folder sync, which counts as a write.
  const Case kCases[] = {
      {"delete refused", FileOp::kUnlink, EACCES, [](Console& c) { c.DeleteFile("trivia.q&a"); },
       ErrorCode::kPathFileAccessError},
      {"delete on a read-only disk", FileOp::kUnlink, EROFS,
       [](Console& c) { c.DeleteFile("trivia.q&a"); }, ErrorCode::kPermissionDenied},
      {"rename to another disk", FileOp::kRename, EXDEV,
       [](Console& c) { c.RenameFile("trivia.q&a", "x"); }, ErrorCode::kRenameAcrossDisks},
      {"rename refused", FileOp::kRename, EPERM,
       [](Console& c) { c.RenameFile("trivia.q&a", "x"); }, ErrorCode::kPermissionDenied},
      {"exact search fails", FileOp::kStat, EIO, [](Console& c) { c.FindExact("trivia.q&a"); },
       ErrorCode::kDeviceIoError},
      {"open on a read-only disk", FileOp::kOpen, EROFS,
       [](Console& c) { c.OpenForAppend(2, "QUIZ.TTF"); }, ErrorCode::kPermissionDenied},
      {"open without a free handle", FileOp::kOpen, EMFILE,
       [](Console& c) { c.OpenForAppend(2, "QUIZ.TTF"); }, ErrorCode::kTooManyFiles},
      {"folder sync on a failing disk", FileOp::kSyncFolder, EIO,
       [](Console& c) { c.SyncFolder(); }, ErrorCode::kDeviceFault},
  };
  // The file must exist, because deleting and renaming look it up first; without it they would
  // report kFileNotFound and never reach the injected failure.
  dir_.Write("trivia.q&a", "x");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FaultyFileSystem faulty(files_);
    faulty.FailCall(c.op, 1, c.error_number);
    Console console(terminal_, faulty);
    EXPECT_EQ(ErrorCodeOf([&] { c.call(console); }), static_cast<int>(c.code));
    // This also covers the two failed openings: they must not leave a QUIZ.TTF behind.
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"trivia.q&a"});
  }
}

TEST_F(ConsoleFilesTest, MessageChannelWritesToTheScreenAndFileChannelsToFiles) {
  // Opened on "con", the message channel is the screen. The list of names further down confirms
  // that no file called "con" appears.
  console_.OpenForOutput(kMessageChannel, "con");
  console_.OpenForAppend(2, "QUIZ.TTF");
  console_.WriteMessage(" hello", true);
  console_.WriteLine(2, "t>title");
  console_.WriteLine(2, "b>author");
  EXPECT_EQ(console_.screen().RowText(1).substr(0, 6), " hello");
  // The two lines are still held by the channel at this point; closing it puts them in the file.
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "");
  console_.CloseFile(2);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "t>title\r\nb>author\r\n");
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
  console_.CloseAll();
  // CloseAll closes the message channel too, so even a screen message now fails, with the same
  // code as a line for a closed file channel.
  EXPECT_EQ(ErrorCodeOf([&] { console_.WriteMessage("x", false); }),
            static_cast<int>(ErrorCode::kBadFileNameOrNumber));
  EXPECT_EQ(ErrorCodeOf([&] { console_.WriteLine(2, "x"); }),
            static_cast<int>(ErrorCode::kBadFileNameOrNumber));
}

TEST_F(ConsoleFilesTest, CopyCommandCopiesWithoutRunningAnything) {
  dir_.Write("QUIZ.TTF", "t>t\r\nb>b\r\n");
  // A row other than the bottom one: RunCommand scrolls after a command when the cursor is on the
  // last row, and here the cursor must stay where it is.
  console_.MoveCursor(5, 1);
  console_.RunCommand("copy", {"QUIZ.TTF", "trivia.q&a"}, true);
  EXPECT_EQ(dir_.Read("trivia.q&a"), "t>t\r\nb>b\r\n");
  EXPECT_EQ(console_.screen().CursorRow(), 5);
}

TEST_F(ConsoleFilesTest, ProgramRunsInTheDirectoryAfterTheScreenIsShown) {
  // The helper program goes into the folder under the name the command asks for, and it leaves its
  // arguments in argv.out, so the file's place shows which folder it ran in.
  std::filesystem::copy_file(VELLICOR_ARGV_DUMP_PATH, dir_.PathOf("zip.exe"));
  console_.OpenForOutput(kMessageChannel, "con");
  console_.WriteMessage(" converting", false);
  console_.RunCommand("zip", {"-ex", "QUIZ.TRV", "trivia.q&a"}, true);
  EXPECT_EQ(terminal_.last_presented().RowText(1).substr(0, 11), " converting");
  // The length is given because the text contains zero bytes, at the first of which the string
  // would otherwise end: 4 for "-ex", 9 for "QUIZ.TRV" and 11 for "trivia.q&a", each with its
  // zero, make 24.
  EXPECT_EQ(dir_.Read("argv.out"), std::string("-ex\0QUIZ.TRV\0trivia.q&a\0", 24));
  EXPECT_EQ(console_.screen().CursorRow(), 1);
}

TEST_F(ConsoleFilesTest, CommandEndingOnTheBottomRowScrollsTheScrollingArea) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
  };
  // Both commands fail, one for want of a source file and one for want of a program. Neither
  // failure is thrown, and the line end after the command happens all the same.
  const Case kCases[] = {
      {"copy", {"missing", "trivia.q&a"}},
      {"missing-program", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    console_.ClearScreen();
    console_.MoveCursor(24, 1);
    console_.WriteScreenText("row 24");
    console_.MoveCursor(25, 1);
    console_.WriteScreenText("row 25");
    console_.MoveCursor(25, 10);
    console_.RunCommand(c.program, c.arguments, true);
    // Rows 1 to 24 scroll and row 25 stands still: the text of row 24 moves to row 23, "row 25"
    // stays, and the cursor goes from row 25, column 10 to row 24, column 1.
    EXPECT_EQ(console_.screen().CursorRow(), 24);
    EXPECT_EQ(console_.screen().CursorColumn(), 1);
    EXPECT_EQ(console_.screen().RowText(23).substr(0, 6), "row 24");
    EXPECT_EQ(console_.screen().RowText(25).substr(0, 6), "row 25");
  }
}

// Whether another process finds the folder held: the lock is taken on the folder for real,
// not only counted by the console.
bool AnotherProcessFindsHeld(const TempDir& dir) {
  // The probe answers by its exit status, 1 for held and 0 for free. Another status is reported as
  // a failure, so that a probe that could not run does not pass for a free folder.
  const int status = testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {dir.path()});
  EXPECT_TRUE(status == 0 || status == 1) << "the probe answered " << status;
  return status == 1;
}

TEST_F(ConsoleFilesTest, TheFolderIsHeldWhileALockLivesAndNestedLocksAreOne) {
  EXPECT_FALSE(AnotherProcessFindsHeld(dir_));
  {
    // The count of locks goes to 1 here and to 2 for the inner lock. The inner one's end brings it
    // back to 1, and the folder is given back when it reaches 0.
    FolderLock outer = console_.LockFolder();
    EXPECT_TRUE(AnotherProcessFindsHeld(dir_));
    { FolderLock inner = console_.LockFolder(); }
    EXPECT_TRUE(AnotherProcessFindsHeld(dir_)) << "the inner lock gave the folder back";
    // Moving leaves the old object without a console, so its destructor does nothing. If both
    // objects gave the lock back, the count would drop twice for a single lock.
    FolderLock moved = std::move(outer);
    EXPECT_TRUE(AnotherProcessFindsHeld(dir_)) << "a moved lock gave the folder back";
  }
  EXPECT_FALSE(AnotherProcessFindsHeld(dir_)) << "the folder was not given back";
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{}) << "the lock left a file";
  FolderLock again = console_.LockFolder();
  EXPECT_TRUE(AnotherProcessFindsHeld(dir_)) << "taken again";
}

// While another run holds the folder, the console waits for its turn, with the screen shown.
TEST_F(ConsoleFilesTest, LockingAFolderThatAnotherRunHoldsWaitsForItsTurn) {
  console_.OpenForOutput(kMessageChannel, "con");
  console_.WriteMessage(" waiting", false);
  std::promise<void> holding;
  std::atomic<bool> given_back = false;
#ifndef _WIN32
  const pid_t console_thread = static_cast<pid_t>(::syscall(SYS_gettid));
#endif
  std::thread other_run([&] {
    // A file system object of its own plays the other run inside this process.
    DirectoryFileSystem same_folder(dir_.path());
    const int locked = same_folder.LockFolder(false);
    EXPECT_EQ(locked, 0);
    // Reached even if the check above fails, since EXPECT does not leave the function. Leaving
    // early would keep the test's main thread waiting for this promise for good.
    holding.set_value();
#ifdef _WIN32
    // Nothing here tells that a thread waits for a lock: it is given the while such a wait takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
#else
    // Given back once the console waits for it (its helper at the lock), not before.
    EXPECT_GT(testing::WaitForChildSleepingIn(console_thread, SYS_flock), 0)
        << "the console never waited";
#endif
    // Set before the folder is released. The other way round, the console could take the lock and
    // test the flag before it was set.
    given_back = true;
    same_folder.UnlockFolder();
  });
  // The console may not ask for the folder until the other run has it, or there would be nothing
  // to wait for.
  holding.get_future().wait();
  {
    FolderLock lock = console_.LockFolder();
    EXPECT_TRUE(given_back) << "the console went on while the other run held the folder";
    // The waiting line takes the bottom row alone, so the message on row 1 must still be on the
    // screen last shown.
    EXPECT_EQ(terminal_.last_presented().RowText(1).substr(0, 8), " waiting");
  }
  other_run.join();
}

#ifndef _WIN32
// Unix alone: "*" and "?" can be characters of a name, and a folder's permission bits keep
// its files.

TEST_F(ConsoleFilesTest, WildcardsAreCharactersOfANameForFindExactAndDelete) {
  dir_.Write("a*b.ttf", "star");
  dir_.Write("axb.ttf", "keep");
  dir_.Write("a?b.ttf", "keep");
  EXPECT_EQ(console_.FindExact("a*b.ttf"), "a*b.ttf");
  console_.DeleteFile("a*b.ttf");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a?b.ttf", "axb.ttf"}));
  // Both names would match the remaining files if they were read as patterns; as plain names they
  // belong to no file, and nothing may be deleted.
  for (const char* name : {"a*b.ttf", "*.ttf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorCodeOf([&] { console_.DeleteFile(name); }),
              static_cast<int>(ErrorCode::kFileNotFound));
  }
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a?b.ttf", "axb.ttf"}));
}

// The error code of CALL made by a user whom permissions bind: this process, or where it is
// the superuser's, a child that owns FOLDER and has become the user nobody (65534).
int ErrorCodeAsAUser(const std::string& folder, const std::function<void()>& call) {
  // Permission bits do not hold back the superuser, so the call can be made here directly only by
  // an ordinary user.
  if (::geteuid() != 0) return ErrorCodeOf(call);
  constexpr uid_t kNobody = 65534;
  const pid_t child = ::fork();
  if (child == 0) {
    // The user is changed last, because changing the owner, the groups and the group needs the
    // rights that setuid gives up. Owning the folder lets the child enter it under a mode that
    // admits its owner alone.
    if (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0) {
      ::_exit(255);
    }
    ::_exit(ErrorCodeOf(call));
  }
  int status = 0;
  // The code comes back as an exit status, which carries values from 0 to 255; 255 also reports
  // that the child could not change its user. -1 means that there was no child or that it did not
  // exit normally.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ConsoleFilesTest, DeleteInAWriteProtectedDirectoryIsAnAccessError) {
  dir_.Write("trivia.q&a", "x");
  // Mode 0500 lets the owner list and enter the folder but not change its names. Removing a file
  // needs write permission on the folder, whatever the file's own mode. The check that follows is
  // an EXPECT, so the mode is put back even when it fails.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
  EXPECT_EQ(ErrorCodeAsAUser(dir_.path(), [&] { console_.DeleteFile("trivia.q&a"); }),
            static_cast<int>(ErrorCode::kPathFileAccessError));
  ::chmod(dir_.path().c_str(), 0700);
  EXPECT_TRUE(dir_.Exists("trivia.q&a"));
}
#endif

}  // namespace
}  // namespace vellicor

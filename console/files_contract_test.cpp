// What every file system of the program answers, on both systems: the real one and the
// fault-injecting one of the tests with no fault set, which every fault test stands on. What
// one system alone has (permission bits, pipes; the PC character set's names) is tested in
// files_test.cpp and win32_files_test.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/files.h"
#include "console/run_error.h"
#include "testing/child_process.h"
#include "testing/faulty_files.h"
#include "testing/listed_names.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
#include <sys/syscall.h>
#include <unistd.h>

#include "testing/sleeping_call.h"
#endif

namespace vellicor {
namespace {

using testing::TempDir;

// A file system of the folder: the real one, or one of the tests standing on it.
struct Realisation {
  // Also the ending of the test names, so it must be made of characters that GoogleTest takes in a
  // name: letters and digits, no blanks.
  const char* name;
  // Empty when the real file system is itself under test. Otherwise it builds a file system on
  // `real`, which is passed by reference and must outlive the result.
  std::function<std::unique_ptr<FileSystem>(FileSystem& real)> over;
};

// The real file system of a folder with the realisation under test on it.
class FolderFiles {
 public:
  // With an empty `over`, files_ stays null and operator* falls back to real_, so the tests need
  // not know which of the two they are talking to.
  FolderFiles(const std::string& path, const Realisation& realisation)
      : real_(path), files_(realisation.over ? realisation.over(real_) : nullptr) {}
  FileSystem& operator*() { return files_ ? *files_ : real_; }
  // Goes through operator*, so that the choice between the two file systems is made in one place.
  FileSystem* operator->() { return &**this; }

 private:
  // Declared before files_, which may refer to it: members are made in this order and destroyed in
  // the reverse one, so real_ is there for the whole life of files_.
  DirectoryFileSystem real_;
  std::unique_ptr<FileSystem> files_;
};

// GoogleTest finds this by its name and uses it to show the parameter; without it a failure would
// print the bytes of the struct.
void PrintTo(const Realisation& realisation, std::ostream* out) { *out << realisation.name; }

// Each TEST_P below runs once for every realisation, with two new folders each time. The tests set
// up and check the disk through dir_ and outside_, and act through files_, so that a fault of the
// file system under test cannot hide itself.
class FileSystemContractTest : public ::testing::TestWithParam<Realisation> {
 protected:
  // Reads a whole file through the file system under test. A failed open comes back as text with
  // the error in it, such as "<open failed: -2>", so that the comparison in the test fails and
  // shows why.
  std::string Content(const std::string& name) {
    const int fd = files_->Open(name, O_RDONLY, 0);
    if (fd < 0) {
      std::string failure = "<open failed: ";
      failure += std::to_string(fd);
      return failure += '>';
    }
    std::string content;
    char chunk[256];
    // ReadAt keeps no position, so the loop moves the offset on by what it got. Both the end of
    // the file (0) and an error (negative) end the loop, and an error thus shows as content that
    // is too short.
    for (off_t offset = 0;;) {
      const ssize_t n = files_->ReadAt(fd, chunk, sizeof chunk, offset);
      if (n <= 0) break;
      content.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
    files_->Close(fd);
    return content;
  }
  // Writes `text` through the file system under test. `flags` decides what happens to the name:
  // O_CREAT makes it, O_APPEND adds to it, O_TRUNC empties it first. A failed ASSERT leaves this
  // function only, and the test that called it goes on.
  void Put(const std::string& name, const std::string& text, int flags) {
    const int fd = files_->Open(name, O_WRONLY | flags, 0666);
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(files_->Write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(files_->Close(fd), 0);
  }
  // A name that leads out of the folder to a file of `outside_`.
  std::string Escape(const std::string& name) const {
    // The path goes up one level and down into the other folder, so it reaches the file only while
    // both temporary folders have the same parent.
    return "../" + std::filesystem::path(outside_.path()).filename().string() + "/" + name;
  }

  TempDir dir_;
  TempDir outside_;
  // Declared after dir_, whose path it opens, and so destroyed before it.
  FolderFiles files_{dir_.path(), GetParam()};
};

TEST_P(FileSystemContractTest, ListsTheOrdinaryFilesInTheOrderOfTheFolder) {
  dir_.Write("a.ttf", "a");
  dir_.Write("B.TTF", "b");
  dir_.Write("plain", "");
  dir_.Write(".hidden", "h");
  dir_.MakeFolder("folder.ttf");
  const bool links = testing::LinksAreSeen() && dir_.MakeLink("link.ttf", "a.ttf") &&
                     dir_.MakeLink("dangling.ttf", "gone");

  // The order a plain read of the folder gives, restricted to the ordinary files.
  std::vector<std::string> expected;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "a.ttf" || name == "B.TTF" || name == "plain") expected.push_back(name);
  }
  std::vector<std::string> names;
  EXPECT_EQ(testing::ListedNames(*files_, names), 0);
  EXPECT_EQ(names, expected) << (links ? "with links" : "no links here");
}

TEST_P(FileSystemContractTest, AnEmptyFolderListsNothing) {
  // The old entry must be gone afterwards: an empty list shows that the result was replaced and
  // not added to.
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(testing::ListedNames(*files_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{});
}

TEST_P(FileSystemContractTest, TheHiddenListingHoldsTheHiddenFilesAlone) {
  dir_.Write("a.ttf", "a");
  dir_.Write(".hidden", "h");
  dir_.Write(".vellicor-1-0.tmp", "t");
  dir_.MakeFolder(".folder");
  std::unique_ptr<DirectoryListing> listing;
  ASSERT_EQ(files_->ListHiddenFiles(listing), 0);
  std::vector<std::string> names;
  for (std::string name; listing->Next(name) > 0;) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", ".vellicor-1-0.tmp"}));
}

// One pass over the folder gives every regular file once, the hidden ones marked, so that it
// can serve a search and the clearing of dead runs' files at once.
TEST_P(FileSystemContractTest, TheWholeListingMarksTheHiddenFiles) {
  dir_.Write("a.ttf", "a");
  dir_.Write(".hidden", "h");
  dir_.Write(".vellicor-1-0.tmp", "t");
  dir_.MakeFolder(".folder");
  dir_.MakeFolder("folder");
  std::unique_ptr<DirectoryListing> listing;
  ASSERT_EQ(files_->ListAllFiles(listing), 0);
  std::vector<std::string> names;
  std::string name;
  for (int result; (result = listing->Next(name)) > 0;)
    names.push_back((result == DirectoryListing::kHidden ? "hidden " : "") + name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"a.ttf", "hidden .hidden", "hidden .vellicor-1-0.tmp"}));
}

// A run's temporary file is held while it is open, and no other run removes it then; once it
// is closed, as when its run has ended, it may go.
TEST_P(FileSystemContractTest, AHeldFileIsNeverRemovedAsADeadRunsAndAnUnheldOneIs) {
  const int fd = files_->Open(".held", O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files_->HoldOpenFile(fd), 0);
  EXPECT_LT(files_->RemoveUnheld(".held"), 0);
  EXPECT_TRUE(dir_.Exists(".held"));
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(files_->RemoveUnheld(".held"), 0);
  EXPECT_FALSE(dir_.Exists(".held"));
  dir_.Write(".left", "by a dead run");
  EXPECT_EQ(files_->RemoveUnheld(".left"), 0);
  EXPECT_EQ(files_->RemoveUnheld(".left"), -ENOENT);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{});
}

TEST_P(FileSystemContractTest, StatRegularAnswersOnlyForAnOrdinaryFileOfTheExactName) {
  dir_.Write("quiz.ttf", "q");
  dir_.Write("locked.ttf", "");
  dir_.MakeReadOnly("locked.ttf");
  dir_.MakeFolder("folder");
  outside_.Write("target", "t");
  struct Case {
    std::string name;
    int result;
    int entry;  // whether anything at all has the name
  };
  // "qu?z.ttf" and "q*" would match quiz.ttf as patterns, and must be taken as plain names that
  // nothing has. The folder sets the two calls apart: it is no regular file, yet the name is
  // taken. The escaping name gets -ENOENT and 0 although its target exists.
  const Case kCases[] = {
      {"quiz.ttf", 0, 1},
      {"locked.ttf", FileSystem::kReadOnlyFile, 1},
      {"qu?z.ttf", -ENOENT, 0},
      {"q*", -ENOENT, 0},
      {"missing", -ENOENT, 0},
      {"folder", -ENOENT, 1},
      {Escape("target"), -ENOENT, 0},
      {"", -ENOENT, 0},
      {".", -ENOENT, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_->StatRegular(c.name), c.result);
    EXPECT_EQ(files_->HasEntry(c.name), c.entry);
  }
}

// A link is never the file itself; through a link, the answer is the target's.
TEST_P(FileSystemContractTest, ThroughALinkTheAnswerIsTheTargets) {
  dir_.Write("quiz.ttf", "q");
  outside_.Write("target", "t");
  outside_.Write("locked", "");
  outside_.MakeReadOnly("locked");
  outside_.MakeFolder("folder");
  for (const char* name : {"target", "locked", "folder", "missing"}) {
    if (!dir_.MakeLink(std::string("to-") + name, outside_.PathOf(name)))
      GTEST_SKIP() << "no symbolic links can be made here";
  }
  if (!dir_.MakeLink("to-link", "to-target")) GTEST_SKIP() << "no links to links here";
  if (!testing::LinksAreSeen())
    GTEST_SKIP()
        << "wine shows a link as the file it leads to, and one that leads nowhere as no file";
  struct Case {
    const char* name;
    int own;
    int through;
  };
  const Case kCases[] = {
      {"quiz.ttf", 0, 0},
      {"to-target", -ENOENT, 0},
      {"to-link", -ENOENT, 0},
      {"to-locked", -ENOENT, FileSystem::kReadOnlyFile},
      {"to-folder", -ENOENT, -ENOENT},
      {"to-missing", -ENOENT, -ENOENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_->StatRegular(c.name), c.own);
    EXPECT_EQ(files_->StatRegularThroughLink(c.name), c.through);
  }
  for (const char* name : {"to-target", "to-missing", "to-folder"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files_->HasEntry(name), 1) << "a link is an entry, even one that leads nowhere";
  }
  std::vector<std::string> names;
  EXPECT_EQ(testing::ListedNames(*files_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"quiz.ttf"});
}

TEST_P(FileSystemContractTest, OpenRefusesWhatIsNoOrdinaryFileOfTheFolder) {
  Put("OLD.TTF", "old", O_CREAT);
  dir_.MakeFolder("FOLDER.TTF");
  outside_.Write("target", "secret");
  struct Case {
    std::string name;
    int flags;
    int error;
  };
  // A name that is not a bare name of the folder gets -EINVAL, whether or not something is there:
  // the escaping one leads to a file that exists. A missing bare name gets -ENOENT.
  const Case kCases[] = {
      {"OLD.TTF", O_WRONLY | O_CREAT | O_EXCL, -EEXIST},
      {"MISSING.TTF", O_RDONLY, -ENOENT},
      {"FOLDER.TTF", O_RDONLY, -EACCES},
      {"sub/OLD.TTF", O_WRONLY | O_CREAT, -EINVAL},
      {Escape("target"), O_WRONLY | O_APPEND, -EINVAL},
      {"..", O_RDONLY, -EINVAL},
      {"", O_WRONLY | O_CREAT, -EINVAL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int fd = files_->Open(c.name, c.flags, 0666);
    EXPECT_EQ(fd, c.error);
    // Reached only when a refusal failed; the descriptor is given back so that it does not stay
    // open for the checks that follow.
    if (fd >= 0) files_->Close(fd);
  }
  // A refused call must leave no trace: nothing emptied, nothing written outside, and no new name
  // from the rows with O_CREAT.
  EXPECT_EQ(Content("OLD.TTF"), "old");
  EXPECT_EQ(outside_.Read("target"), "secret");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"FOLDER.TTF", "OLD.TTF"}));
}

// A link planted under a name is refused, for reading and for writing, and its target kept.
TEST_P(FileSystemContractTest, OpenNeverFollowsALink) {
  outside_.Write("target", "secret");
  if (!dir_.MakeLink("link", outside_.PathOf("target")))
    GTEST_SKIP() << "no symbolic links can be made here";
  if (!testing::LinksAreSeen())
    GTEST_SKIP()
        << "wine shows a link as the file it leads to, and one that leads nowhere as no file";
  for (const int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_APPEND, O_WRONLY | O_TRUNC}) {
    SCOPED_TRACE(flags);
    const int fd = files_->Open("link", flags, 0666);
    EXPECT_LT(fd, 0);
    if (fd >= 0) files_->Close(fd);
  }
  EXPECT_EQ(outside_.Read("target"), "secret");
}

TEST_P(FileSystemContractTest, WritesGoToTheEndAndACutBackHolds) {
  Put("QUIZ.TTF", "abc", O_CREAT);
  Put("QUIZ.TTF", "de", O_APPEND);
  EXPECT_EQ(Content("QUIZ.TTF"), "abcde");

  const int fd = files_->Open("QUIZ.TTF", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_->Size(fd), 5);
  // The file holds "abcde". Cut to 2 it is "ab", and as the descriptor appends, "Z" lands at the
  // new end: "abZ", size 3. A write at a remembered position 5 would leave a gap instead.
  EXPECT_EQ(files_->Truncate(fd, 2), 0);
  EXPECT_EQ(files_->Size(fd), 2);
  EXPECT_EQ(files_->Write(fd, "Z", 1), 1);
  EXPECT_EQ(files_->Size(fd), 3);
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "abZ");

  Put("QUIZ.TTF", "new", O_TRUNC);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "new");
}

// Two runs adding to one file at the same time, a record in each write: every record of both
// lands whole, none on top of another's.
TEST_P(FileSystemContractTest, TwoProcessesAppendingAtOnceKeepEveryRecord) {
  constexpr int kRecords = 5000;
  const std::string mine = "Q:this run's question";
  const std::string theirs = "Q:the other run's question";
  int other_status = -1;
  std::thread other_run([&] {
    other_status = testing::RunToEnd(VELLICOR_APPEND_PROBE_PATH,
                                     {dir_.path(), "WORLD.TTF", theirs, std::to_string(kRecords)});
  });
  const std::string record = mine + "\r\n";
  const int fd = files_->Open("WORLD.TTF", O_RDWR | O_CREAT | O_APPEND, 0666);
  for (int i = 0; i < kRecords && fd >= 0; ++i) {
    ASSERT_EQ(files_->Write(fd, record.data(), record.size()), static_cast<ssize_t>(record.size()));
  }
  other_run.join();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(other_status, 0);

  const std::string content = dir_.Read("WORLD.TTF");
  int own = 0;
  int other = 0;
  int broken = 0;
  for (std::size_t at = 0; at < content.size();) {
    std::size_t end = content.find("\r\n", at);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + at, end - at);
    if (line == mine) {
      ++own;
    } else if (line == theirs) {
      ++other;
    } else {
      ++broken;
    }
    at = end + 2;
  }
  EXPECT_EQ(own, kRecords);
  EXPECT_EQ(other, kRecords);
  EXPECT_EQ(broken, 0);
}

// Goes through the order that makes a file last: write, Sync while the descriptor is open, close,
// rename, then SyncFolder for the new name. What can be checked here is that each step succeeds
// and the content is unharmed.
TEST_P(FileSystemContractTest, SyncsKeepWhatWasWritten) {
  Put("QUIZ.TTF", "abc", O_CREAT);
  const int fd = files_->Open("QUIZ.TTF", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files_->Write(fd, "de", 2), 2);
  EXPECT_EQ(files_->Sync(fd), 0);
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(files_->RenameNoReplace("QUIZ.TTF", "KEPT.TTF"), 0);
  EXPECT_EQ(files_->SyncFolder(), 0);
  EXPECT_EQ(dir_.Read("KEPT.TTF"), "abcde");
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"KEPT.TTF"});
}

TEST_P(FileSystemContractTest, ReadAtReadsFromTheGivenOffsetAndMovesNothing) {
  dir_.Write("data", "0123456789");
  const int fd = files_->Open("data", O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct Case {
    off_t offset;
    std::size_t size;
    const char* got;
  };
  // At offset 8 two bytes are left, so a request for 10 gives "89". At the end (10) and past it
  // (20) the answer is 0 bytes and not an error.
  const Case kCases[] = {
      {6, 4, "6789"}, {0, 3, "012"}, {8, 10, "89"}, {10, 4, ""}, {20, 4, ""}, {3, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.offset);
    char got[16] = {};
    const ssize_t n = files_->ReadAt(fd, got, c.size, c.offset);
    // Must stop the test on an error, since a negative count cast to std::size_t would become a
    // huge length.
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), c.got);
  }
  files_->Close(fd);
  EXPECT_EQ(Content("data"), "0123456789");
}

TEST_P(FileSystemContractTest, RenameNoReplaceNeverReplaces) {
  dir_.Write("old", "old content");
  dir_.Write("taken", "taken content");
  // Both files must be whole after the refusal, the source as well as the one in the way.
  EXPECT_EQ(files_->RenameNoReplace("old", "taken"), -EEXIST);
  EXPECT_EQ(dir_.Read("old"), "old content");
  EXPECT_EQ(dir_.Read("taken"), "taken content");

  EXPECT_EQ(files_->RenameNoReplace("missing", "new"), -ENOENT);
  // A path out of the folder is refused on either side, as the target and as the source.
  EXPECT_EQ(files_->RenameNoReplace("old", Escape("escaped")), -EINVAL);
  EXPECT_EQ(files_->RenameNoReplace(Escape("escaped"), "new"), -EINVAL);
  EXPECT_EQ(files_->RenameNoReplace("old", "new"), 0);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"new", "taken"}));
  EXPECT_EQ(dir_.Read("new"), "old content");
  EXPECT_EQ(outside_.Names(), std::vector<std::string>{});
}

// A link is a name like any other: even one that leads nowhere is not replaced.
TEST_P(FileSystemContractTest, RenameNoReplaceNeverReplacesALink) {
  dir_.Write("old", "old content");
  if (!dir_.MakeLink("dangling", "nowhere")) GTEST_SKIP() << "no symbolic links can be made here";
  if (!testing::LinksAreSeen())
    GTEST_SKIP()
        << "wine shows a link as the file it leads to, and one that leads nowhere as no file";
  EXPECT_EQ(files_->RenameNoReplace("old", "dangling"), -EEXIST);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"dangling", "old"}));
  EXPECT_EQ(dir_.Read("old"), "old content");
}

// A file's own read-only mark does not keep it from being replaced: the built-in copy relies
// on it, so that an old copy never passes for a new one.
TEST_P(FileSystemContractTest, RenameReplaceReplacesWhatStandsUnderTheName) {
  dir_.Write("src", "new");
  dir_.Write("dest", "old");
  EXPECT_EQ(files_->RenameReplace("src", "dest"), 0);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"dest"});
  EXPECT_EQ(dir_.Read("dest"), "new");

  dir_.Write("src", "newer");
  dir_.MakeReadOnly("dest");
  // Makes sure that the mark took hold; otherwise the rename below would prove nothing about
  // read-only files.
  ASSERT_EQ(files_->StatRegular("dest"), FileSystem::kReadOnlyFile);
  EXPECT_EQ(files_->RenameReplace("src", "dest"), 0);
  EXPECT_EQ(dir_.Read("dest"), "newer");

  // A failed replacement must leave the old file under the name, which the list of names below
  // confirms.
  EXPECT_EQ(files_->RenameReplace("missing", "dest"), -ENOENT);
  EXPECT_EQ(files_->RenameReplace("dest", Escape("dest")), -EINVAL);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"dest"});
}

// A new file renamed while it is open and held: no dead runs' clearing takes it on its way,
// it never replaces unasked, and its descriptor writes the file under its new name.
TEST_P(FileSystemContractTest, AHeldFileIsRenamedOpenAndNeverReplacesUnasked) {
  struct Case {
    const char* label;
    bool taken;
    bool replace;
    int result;
  };
  const Case kCases[] = {
      {"a free name", false, false, 0},
      {"a taken name, never replaced", true, false, -EEXIST},
      {"a taken name, replaced", true, true, 0},
      {"a free name, replacing allowed", false, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    if (c.taken) dir_.Write("QUIZ.TTF", "theirs");
    const int fd = files_->Open(".new", O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(files_->HoldOpenFile(fd), 0);
    ASSERT_EQ(files_->Write(fd, "mine", 4), 4);
    EXPECT_EQ(files_->RemoveUnheld(".new"), -EWOULDBLOCK);
    EXPECT_EQ(files_->RenameHeld(fd, ".new", "QUIZ.TTF", c.replace), c.result);
    if (c.result == 0) {
      EXPECT_EQ(files_->Write(fd, "!", 1), 1);
      EXPECT_EQ(files_->Close(fd), 0);
      EXPECT_EQ(dir_.Names(), std::vector<std::string>{"QUIZ.TTF"});
      EXPECT_EQ(dir_.Read("QUIZ.TTF"), "mine!");
    } else {
      EXPECT_EQ(files_->Close(fd), 0);
      EXPECT_EQ(dir_.Read("QUIZ.TTF"), "theirs");
      EXPECT_EQ(files_->Unlink(".new"), 0);
    }
    EXPECT_EQ(files_->Unlink("QUIZ.TTF"), 0);
  }
}

// Whether this run may write a file: the read-only mark says no for whoever runs the program;
// what else keeps a user out is tested as another user (whole_file_test.cpp).
TEST_P(FileSystemContractTest, MayWriteTellsAWritableFileFromAProtectedOne) {
  dir_.Write("open.ttf", "x");
  dir_.Write("kept.ttf", "x");
  dir_.MakeReadOnly("kept.ttf");
  dir_.MakeFolder("folder");
  EXPECT_EQ(files_->MayWrite("open.ttf"), 1);
  EXPECT_EQ(files_->MayWrite("kept.ttf"), 0);
  EXPECT_EQ(files_->MayWrite("missing.ttf"), -ENOENT);
  EXPECT_EQ(files_->MayWrite("folder"), -ENOENT);
  EXPECT_EQ(files_->MayWrite(Escape("open.ttf")), -ENOENT);
}

// The new file takes what the old one's user set; with no file of the name there is nothing
// to keep.
TEST_P(FileSystemContractTest, KeepOwnerAndModeTakesTheOldFilesAndNeedsOne) {
  dir_.Write("QUIZ.TTF", "old");
  const int fd = files_->Open(".new", O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_->KeepOwnerAndMode(fd, "QUIZ.TTF"), 0);
  EXPECT_EQ(files_->KeepOwnerAndMode(fd, "missing.ttf"), -ENOENT);
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(dir_.Read("QUIZ.TTF"), "old");
}

// A write at an offset lands there even on a file opened to append, and the appending goes on
// at the end after it.
TEST_P(FileSystemContractTest, WriteAtWritesAtItsOffsetAlsoWhenAppending) {
  dir_.Write("f", "abcdef");
  const int fd = files_->Open("f", O_RDWR | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_->WriteAt(fd, "XY", 2, 2), 2);
  EXPECT_EQ(files_->WriteAt(fd, "123", 3, 5), 3);
  EXPECT_EQ(files_->Write(fd, "+", 1), 1);
  EXPECT_EQ(files_->Close(fd), 0);
  EXPECT_EQ(dir_.Read("f"), "abXYe123+");
}

TEST_P(FileSystemContractTest, RenameReplaceReplacesALinkItselfNotItsTarget) {
  outside_.Write("target", "keep me");
  if (!dir_.MakeLink("dest", outside_.PathOf("target")))
    GTEST_SKIP() << "no symbolic links can be made here";
  dir_.Write("src", "new");
  EXPECT_EQ(files_->RenameReplace("src", "dest"), 0);
  EXPECT_EQ(files_->StatRegular("dest"), 0) << "the link is gone, a file stands there";
  EXPECT_EQ(dir_.Read("dest"), "new");
  EXPECT_EQ(outside_.Read("target"), "keep me");
}

TEST_P(FileSystemContractTest, UnlinkRemovesExactlyTheNamedFile) {
  dir_.Write("A.TTF", "a");
  dir_.Write("A.TTF.BAK", "bak");
  dir_.Write("AB.TTF", "ab");
  dir_.Write("KEPT.TTF", "read-only");
  dir_.MakeReadOnly("KEPT.TTF");
  dir_.MakeFolder("FOLDER");
  outside_.Write("A.TTF", "outside");
  EXPECT_EQ(files_->Unlink("A.TTF"), 0);
  // A.TTF.BAK and AB.TTF are near misses: they would be gone if the name were taken as a prefix or
  // a pattern.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"A.TTF.BAK", "AB.TTF", "FOLDER", "KEPT.TTF"}));
  EXPECT_EQ(files_->Unlink("A.TTF"), -ENOENT);
  EXPECT_LT(files_->Unlink("A*"), 0) << "never a pattern";
  EXPECT_EQ(files_->Unlink(Escape("A.TTF")), -EINVAL);
  EXPECT_LT(files_->Unlink("FOLDER"), 0);
  // A file's own read-only mark does not keep it from being removed (the dialogue asks about
  // that itself).
  EXPECT_EQ(files_->Unlink("KEPT.TTF"), 0);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"A.TTF.BAK", "AB.TTF", "FOLDER"}));
  EXPECT_EQ(outside_.Read("A.TTF"), "outside");
}

// Two runs in one folder take turns: while one holds it, another is told so or waits; other
// folders stay free, and the folder gains no file for it. The other run works from a thread
// of its own, as a run in another process would.
TEST_P(FileSystemContractTest, OneRunAtATimeHoldsTheFolder) {
  TempDir other_folder;
  ASSERT_EQ(files_->LockFolder(false), 0);
  std::atomic<bool> got_turn = false;
  std::promise<long> other_thread;
  std::thread other_run([&] {
#ifdef _WIN32
    other_thread.set_value(0);
#else
    other_thread.set_value(::syscall(SYS_gettid));
#endif
    FolderFiles same_folder(dir_.path(), GetParam());
    FolderFiles other(other_folder.path(), GetParam());
    EXPECT_EQ(same_folder->LockFolder(false), -EWOULDBLOCK);
    EXPECT_EQ(other->LockFolder(false), 0);
    other->UnlockFolder();
    EXPECT_EQ(same_folder->LockFolder(true), 0);
    got_turn = true;
    same_folder->UnlockFolder();
  });
#ifdef _WIN32
  // Nothing here tells that a thread waits for a lock: it is given the while such a wait takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
#else
  EXPECT_TRUE(
      testing::WaitForSleepIn(static_cast<pid_t>(other_thread.get_future().get()), SYS_flock))
      << "the other run never waited";
#endif
  EXPECT_FALSE(got_turn) << "the other run went on while this one held the folder";
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{}) << "the lock left a file";
  files_->UnlockFolder();
  other_run.join();
  EXPECT_TRUE(got_turn);

  // Given back, it is free for the next run, and for this one again.
  std::thread next_run([&] {
    FolderFiles same_folder(dir_.path(), GetParam());
    EXPECT_EQ(same_folder->LockFolder(false), 0);
    same_folder->UnlockFolder();
  });
  next_run.join();
  EXPECT_EQ(files_->LockFolder(false), 0);
  files_->UnlockFolder();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{});
}

// Asks from a real second process, which shares no memory or handles with this one by way of
// objects. The probe is expected to end with 1 while the folder is held and with 0 when it is
// free.
TEST_P(FileSystemContractTest, AnotherProcessFindsTheFolderHeldUntilItIsGivenBack) {
  TempDir other_folder;
  ASSERT_EQ(files_->LockFolder(false), 0);
  EXPECT_EQ(testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {dir_.path()}), 1);
  EXPECT_EQ(testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {other_folder.path()}), 0);
  files_->UnlockFolder();
  EXPECT_EQ(testing::RunToEnd(VELLICOR_LOCK_PROBE_PATH, {dir_.path()}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Realisations, FileSystemContractTest,
    ::testing::Values(Realisation{"Directory", nullptr},
                      Realisation{"FaultyWithoutFaults",
                                  [](FileSystem& real) -> std::unique_ptr<FileSystem> {
                                    // The faulty file system works on the real one it is given,
                                    // and with no fault set it must pass the same tests.
                                    return std::make_unique<testing::FaultyFileSystem>(real);
                                  }}),
    [](const ::testing::TestParamInfo<Realisation>& info) { return info.param.name; });

// A constructor has no return value for an -errno, so this failure comes as an exception.
// ADD_FAILURE is reached only when nothing was thrown.
TEST(DirectoryFileSystemOpenTest, AMissingFolderIsAPathNotFound) {
  TempDir dir;
  try {
    DirectoryFileSystem files(dir.PathOf("missing"));
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kPathNotFound);
  }
}

}  // namespace
}  // namespace vellicor

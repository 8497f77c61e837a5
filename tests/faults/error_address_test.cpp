// The address of the error report names the dialogue's failing call: every call that can
// fail has an address of its own, and the same call always the same one.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "testing/entry_keys.h"
#include "testing/faulty_files.h"
#include "testing/session.h"

namespace vellicor::testing {
namespace {

// A whole question file of one question with two answers, the first one right, and an empty
// comment. The cases store it as QUIZ.TTF, the one saved file that ConvertTheSavedFile picks with
// "1".
const std::string kQuiz = "t>T\r\nb>A\r\nq>Q\r\n1>x\r\n2>y\r\na>1\r\nc>\r\n";

// An archiver that takes one file of the folder away and packs nothing.
std::function<void(TempDir&)> ArchiverTakingAway(const std::string& name) {
  // The name is captured by value, since the lambda is called only when a session prepares its
  // folder, long after the argument is gone.
  return [name](TempDir& dir) {
    // Without overwrite_existing, copy_file throws when the folder already holds a file of that
    // name.
    std::filesystem::copy_file(VELLICOR_FILE_TAKER_PATH, dir.PathOf("quorbelt.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    dir.Write("take-away.txt", name + "\n");
  };
}

// Gives a maker of file systems, not a file system: each run wraps its own real one in a new
// FaultyFileSystem, so nothing left from the first run of a case reaches the second. `nth` counts
// the calls of `op` from 1.
std::function<std::unique_ptr<FileSystem>(FileSystem&)> Failing(FileOp op, int nth,
                                                                int error_number) {
  return [=](FileSystem& real) -> std::unique_ptr<FileSystem> {
    auto faulty = std::make_unique<FaultyFileSystem>(real);
    faulty->FailCall(op, nth, error_number);
    return faulty;
  };
}

// Main menu key 2, then 1 (convert), then the only saved file.
KeyScript ConvertTheSavedFile() {
  KeyScript keys;
  keys.Keys("21").Line("1");
  return keys;
}

// Goes just far enough for two writes, the header's and then the accepted question's record, so
// that a fault on write 2 meets the record.
KeyScript NewFileWithOneQuestion() {
  KeyScript keys;
  NewFile(keys);
  Enter(keys, {{"Q"}, {"x", "y"}, "1", {}});
  Review(keys, "y");
  return keys;
}

TEST(ErrorAddressTest, EveryFailingCallOfTheDialogueHasItsOwnAddress) {
  struct Case {
    const char* step;
    std::map<std::string, std::string> files;
    std::function<void(TempDir&)> prepare;
    std::function<std::unique_ptr<FileSystem>(FileSystem&)> wrap_files;
    KeyScript keys;
    // Several cases expect the same text, such as "Device I/O error" for four of them; only the
    // address tells those apart.
    const char* text;
  };
  KeyScript exit_at_menu;
  exit_at_menu.Keys("{Esc}y");
  // The added "y" agrees to delete the source after the conversion. The same strokes serve
  // replace_game_file, where a QUIZ.TRV already in the folder makes the "y" answer the question
  // about replacing it.
  KeyScript convert_and_delete_source = ConvertTheSavedFile();
  convert_and_delete_source.Keys("y");
  KeyScript replace_game_file = ConvertTheSavedFile();
  replace_game_file.Keys("y");
  KeyScript new_file;
  NewFile(new_file);

  // A case fails either by a fault on a counted call or by what its folder holds, such as a
  // zip.exe in the way of a rename. The counts follow the order of the run: listings 1 and 2 come
  // at start-up, 3 before a conversion. A new call of the same kind earlier on the road shifts
  // them.
  const Case kCases[] = {
      {"the archiver data file looked for at start-up",
       {},
       nullptr,
       Failing(FileOp::kStat, 1, EIO),
       {},
       "Device I/O error"},
      {"the look for a dead run's new game file at start-up",
       {},
       nullptr,
       Failing(FileOp::kList, 1, EIO),
       {},
       "Device I/O error"},
      {"the scan of the saved files",
       {},
       nullptr,
       Failing(FileOp::kList, 2, EIO),
       {},
       "Device I/O error"},
      {"the look for a dead run's new game file before a conversion",
       {{"QUIZ.TTF", kQuiz}},
       nullptr,
       Failing(FileOp::kList, 3, EIO),
       ConvertTheSavedFile(),
       "Device I/O error"},
      {"the clean-up's rename at the exit",
       {{"QUIZ.TTF", kQuiz}, {"zip.exe", "old"}},
       nullptr,
       nullptr,
       exit_at_menu,
       "File already exists"},
      {"the clean-up's deletion at the exit",
       {{"QUIZ.TTF", kQuiz}, {"trivia.tmp", ""}},
       [](TempDir& dir) { dir.MakeReadOnly("trivia.tmp"); },
       nullptr,
       exit_at_menu,
       "Path/File access error"},
      {"the header of a new file",
       {},
       nullptr,
       Failing(FileOp::kWrite, 1, ENOSPC),
       new_file,
       "Disk full"},
      {"the record appended after the review",
       {},
       nullptr,
       Failing(FileOp::kWrite, 2, ENOSPC),
       NewFileWithOneQuestion(),
       "Disk full"},
      {"the game file replaced on request",
       {{"QUIZ.TTF", kQuiz}, {"QUIZ.TRV", "old"}},
       [](TempDir& dir) { dir.MakeReadOnly("QUIZ.TRV"); },
       nullptr,
       replace_game_file,
       "Path/File access error"},
      {"the archiver given its working name",
       {{"QUIZ.TTF", kQuiz}, {"zip.exe", "old"}},
       nullptr,
       nullptr,
       ConvertTheSavedFile(),
       "File already exists"},
      {"the archiver given its stored name back",
       {{"QUIZ.TTF", kQuiz}},
       ArchiverTakingAway("zip.exe"),
       nullptr,
       ConvertTheSavedFile(),
       "File not found"},
      {"the transfer file's deletion",
       {{"QUIZ.TTF", kQuiz}},
       ArchiverTakingAway("trivia.q&a"),
       nullptr,
       ConvertTheSavedFile(),
       "File not found"},
      {"the source's deletion after the conversion",
       {{"QUIZ.TTF", kQuiz}},
       [](TempDir& dir) { dir.MakeReadOnly("QUIZ.TTF"); },
       nullptr,
       convert_and_delete_source,
       "Path/File access error"},
  };
  // From each address to the step that first reported it.
  std::map<std::string, std::string> step_of_address;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.step);
    std::string first_address;
    // Run twice: the same call gives the same address.
    for (int run = 0; run < 2; ++run) {
      // Built anew for each run, because RunSession is given the options by move; the case itself
      // is only copied from.
      SessionOptions options;
      options.files = c.files;
      options.prepare = c.prepare;
      options.wrap_files = c.wrap_files;
      options.keys = c.keys;
      options.interactive = false;
      const SessionResult result = RunSession(std::move(options));
      // Stops the whole test on another status, as the address is then not that of an expected
      // report.
      ASSERT_EQ(result.status, 255) << result.Dump();
      const ErrorReport report = ErrorReportOn(result.screen);
      EXPECT_EQ(report.text, c.text) << result.Dump();
      if (run == 0) first_address = report.address;
      // Holds trivially in run 0, which has just set first_address; run 1 makes the real
      // comparison.
      EXPECT_EQ(report.address, first_address);
    }
    // emplace leaves an existing entry alone: on a repeated address `added` is false and `it`
    // points to the earlier step, which the message names beside the traced one.
    const auto [it, added] = step_of_address.emplace(first_address, c.step);
    EXPECT_TRUE(added) << "address " << first_address << " also names " << it->second;
  }
}

}  // namespace
}  // namespace vellicor::testing

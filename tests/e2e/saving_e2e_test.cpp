// The saving of a question and the conversion as the system sees them: the built program's
// own calls, traced.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/call_hold.h"
#include "testing/session.h"
#include "testing/system_call_trace.h"
#include "testing/temp_dir.h"
#include "tests/e2e/conversion_road.h"
#include "tests/e2e/program_run.h"

namespace vellicor::e2e {
namespace {

using testing::SystemCall;

// What one opening of the file saw until it was closed: the calls on its descriptor, as
// "write SIZE", "fdatasync", "close", and where in the trace the last of them stands.
struct Opening {
  std::vector<std::string> calls;
  std::size_t closed_at = 0;
};

std::vector<Opening> OpeningsOf(const std::vector<SystemCall>& trace, const std::string& name) {
  std::vector<Opening> openings;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].name.starts_with("open") || !trace[i].Names("\"" + name + "\"")) continue;
    const int fd = std::atoi(trace[i].result.c_str());
    if (fd < 0) continue;
    Opening opening;
    for (std::size_t j = i + 1; j < trace.size(); ++j) {
      const SystemCall& call = trace[j];
      if (call.Descriptor() != fd) continue;
      if (call.name == "write") {
        opening.calls.push_back("write " + call.result);
      } else {
        opening.calls.push_back(call.name);
      }
      if (call.name == "close") {
        opening.closed_at = j;
        break;
      }
    }
    openings.push_back(opening);
  }
  return openings;
}

TEST(SavingEndToEndTest, HeaderAndRecordOf35LinesTakeOneWriteEachSyncedBeforeTheMessage) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const std::string line(78, 'l');
  const std::vector<std::string> nine(9, line);
  const std::vector<std::string> answers(9, std::string(40, 'a'));
  const std::vector<std::string> comments(16, line);
  ProgramRun run;
  run.work().Write("quorbelt.dat", "stand-in");
  testing::TempDir traces;
  run.Start({}, testing::TracingCommand(traces.PathOf("trace")));
  // Nine question lines, nine answers and sixteen comment lines end their stages by themselves.
  const std::vector<Reply> replies = {
      {kNamePrompt, {"quiz"}, ""},    {kTitlePrompt, {"T"}, ""},       {kAuthorPrompt, {"A"}, ""},
      {kQuestionPrompt, nine, ""},    {kAnswersPrompt, answers, ""},   {kNumberPrompt, {"9"}, ""},
      {kNumberConfirmation, {}, "y"}, {kCommentsPrompt, comments, ""}, {kReviewPrompt, {}, "Space"},
      {kSavePrompt, {}, "y"},         {kMenuPrompt, {}, "e"},
  };
  for (const Reply& reply : replies) {
    ASSERT_TRUE(run.Play(reply)) << reply.prompt << "\n" << run.pane().Dump();
  }
  ASSERT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();

  std::string record = "q>" + line + "\r\n";
  for (int i = 1; i < 9; ++i) record += line + "\r\n";
  for (char k = '1'; k <= '9'; ++k) record += std::string(1, k) + ">" + answers[0] + "\r\n";
  record += "a>9\r\nc>" + line + "\r\n";
  for (int i = 1; i < 16; ++i) record += line + "\r\n";
  const std::string header = "t>T\r\nb>A\r\n";
  ASSERT_EQ(run.work().Read("QUIZ.TTF"), header + record);

  const std::vector<SystemCall> trace = testing::ReadSystemCalls(traces.PathOf("trace"));
  // The header is written to a file of its own, which takes the name; the folder's names go
  // to the disk after that and before the record is written.
  const auto rename = std::find_if(trace.begin(), trace.end(), [](const SystemCall& call) {
    return call.name.starts_with("rename") && call.Names("\"QUIZ.TTF\"") && call.result == "0";
  });
  ASSERT_NE(rename, trace.end()) << "the new file never took its name";
  const std::size_t renamed_at = static_cast<std::size_t>(rename - trace.begin());
  const std::size_t quote = rename->arguments.find("\".");
  ASSERT_NE(quote, std::string::npos) << rename->arguments;
  const std::string temporary =
      rename->arguments.substr(quote + 1, rename->arguments.find('"', quote + 1) - quote - 1);
  const std::vector<Opening> made = OpeningsOf(trace, temporary);
  ASSERT_EQ(made.size(), 1u) << temporary;
  EXPECT_EQ(made[0].calls, (std::vector<std::string>{"write " + std::to_string(header.size()),
                                                     "fdatasync", "close"}));
  // Renamed while it is still open, so that no starting run can take it for a dead run's.
  EXPECT_GT(made[0].closed_at, renamed_at);
  const std::vector<Opening> openings = OpeningsOf(trace, "QUIZ.TTF");
  ASSERT_EQ(openings.size(), 1u) << "the record";
  EXPECT_EQ(openings[0].calls, (std::vector<std::string>{"write " + std::to_string(record.size()),
                                                         "fdatasync", "close"}));
  const auto folder_sync = std::find_if(
      rename, trace.end(), [](const SystemCall& call) { return call.name == "fsync"; });
  ASSERT_NE(folder_sync, trace.end()) << "the folder was never synced after the new name";
  const auto record_opened = std::find_if(rename, trace.end(), [](const SystemCall& call) {
    return call.name.starts_with("open") && call.Names("\"QUIZ.TTF\"");
  });
  EXPECT_LT(folder_sync, record_opened) << "the folder is synced before the first record";
  // The screen says the record is written only once it is on the disk.
  const auto message = std::find_if(trace.begin(), trace.end(), [](const SystemCall& call) {
    return call.name == "write" && call.Names("have been written to the QUIZ.TTF file");
  });
  ASSERT_NE(message, trace.end()) << "the message never reached the terminal";
  EXPECT_GT(static_cast<std::size_t>(message - trace.begin()), openings[0].closed_at);
}

// A traced run that converts QUIZ.TTF, answers the question whether to delete it with `answer`
// and exits, leaving `names` in its folder; its trace.
void TraceAConversion(const std::string& answer, const std::vector<std::string>& names,
                      std::vector<SystemCall>& trace) {
  ProgramRun run;
  run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
  LayArchiver(run.work(), testing::ReadAll(testing::ArchiverPath()));
  testing::TempDir traces;
  run.Start({}, testing::TracingCommand(traces.PathOf("trace")));
  ASSERT_TRUE(ChooseToConvert(run, "1")) << run.pane().Dump();
  ASSERT_TRUE(run.Play({" would you like to delete it now Y or N", {}, answer}))
      << run.pane().Dump();
  ASSERT_TRUE(run.Play({" press E to exit program", {}, "e"})) << run.pane().Dump();
  ASSERT_EQ(run.WaitForEnd(), 0) << run.pane().Dump();
  ASSERT_EQ(run.work().Names(), names);
  trace = testing::ReadSystemCalls(traces.PathOf("trace"));
}

// The success screen comes only once the archiver has its stored name back, the transfer
// file is gone and both are on the disk: after a power cut at the screen, the next start
// finds the archiver.
TEST(SavingEndToEndTest, TheConversionTellsItsSuccessOnlyOnceTheNamesAreBackOnTheDisk) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  std::vector<SystemCall> trace;
  ASSERT_NO_FATAL_FAILURE(TraceAConversion("n", {"QUIZ.TRV", "QUIZ.TTF", "quorbelt.dat"}, trace));
  const std::size_t named_back = testing::FindCall(trace, 0, [](const SystemCall& call) {
    return call.name.starts_with("rename") && call.Names("\"zip.exe\"") &&
           call.Names("\"quorbelt.dat\"") && call.result == "0";
  });
  ASSERT_LT(named_back, trace.size()) << "no rename of zip.exe back to quorbelt.dat";
  const std::size_t deleted = testing::FindCall(trace, named_back, [](const SystemCall& call) {
    return call.name.starts_with("unlink") && call.Names("\"trivia.q&a\"") && call.result == "0";
  });
  ASSERT_LT(deleted, trace.size()) << "no delete of trivia.q&a after the rename back";
  const std::size_t synced = testing::FindFolderSync(trace, deleted);
  const std::size_t told = testing::FindCall(trace, 0, [](const SystemCall& call) {
    return call.name == "write" && call.Names("file has been converted");
  });
  ASSERT_LT(told, trace.size()) << "the success screen never reached the terminal";
  EXPECT_LT(synced, told) << "no folder sync between the delete and the success screen";
}

// The question file deleted after the conversion is on the disk as deleted before the run
// goes on: a power cut at the next screen does not bring it back.
TEST(SavingEndToEndTest, TheDeletedQuestionFileIsGoneOnTheDiskBeforeTheNextScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  std::vector<SystemCall> trace;
  ASSERT_NO_FATAL_FAILURE(TraceAConversion("y", {"QUIZ.TRV", "quorbelt.dat"}, trace));
  const std::size_t deleted = testing::FindCall(trace, 0, [](const SystemCall& call) {
    return call.name.starts_with("unlink") && call.Names("\"QUIZ.TTF\"") && call.result == "0";
  });
  ASSERT_LT(deleted, trace.size()) << "no delete of QUIZ.TTF";
  const std::size_t synced = testing::FindFolderSync(trace, deleted);
  const std::size_t next_screen = testing::FindCall(trace, deleted, [](const SystemCall& call) {
    return call.name == "write" && call.Names("press E to exit program");
  });
  ASSERT_LT(next_screen, trace.size()) << "the next screen never reached the terminal";
  EXPECT_LT(synced, next_screen) << "no folder sync between the delete and the next screen";
}

// The question of `text` with the answers y and n, the first correct, added to the first saved
// file and saved, up to the next-action menu.
bool AddAQuestion(ProgramRun& run, const std::string& text) {
  const std::vector<Reply> replies = {
      {" 1 = create a new question and answer file", {}, "2"},
      {" 2 =  add to an existing question and answer file", {}, "2"},
      {" Please enter the number of the saved question and answer file to add to", {"1"}, ""},
      {kQuestionPrompt, {text, ""}, ""},
      {kAnswersPrompt, {"y", "n", ""}, ""},
      {kNumberPrompt, {"1"}, ""},
      {kNumberConfirmation, {}, "y"},
      {kCommentsPrompt, {""}, ""},
      {kReviewPrompt, {}, "Space"},
      {kSavePrompt, {}, "y"},
  };
  for (const Reply& reply : replies) {
    if (!run.Play(reply)) return false;
  }
  return true;
}

// Two runs add to one file: A opens it for its record and is held there, once the open has
// taken the file's size (by a preloaded library), while B adds a question of its own and saves
// it; then A's record meets a file-size limit. A's failure takes back only what A wrote: B's
// record stays.
TEST(SavingEndToEndTest, ARecordThatFailsLeavesTheRecordAnotherRunAddedMeanwhile) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const std::string old_file = "t>A quiz\r\nb>Someone\r\n";
  const std::string b_record = "q>B?\r\n1>y\r\n2>n\r\na>1\r\nc>\r\n";
  ProgramRun a;
  a.work().Write("quorbelt.dat", "stand-in");
  a.work().Write("QUIZ.TTF", old_file);
  // Room for B's record and part of A's, as long as it.
  const std::string limit = std::to_string(old_file.size() + b_record.size() + 10);
  testing::CallHold hold("append", VELLICOR_CALL_HOLD_PATH);
  a.Start(hold.Environment(), {"/usr/bin/prlimit", "--fsize=" + limit + ":" + limit});
  ASSERT_TRUE(AddAQuestion(a, "A?")) << a.pane().Dump();
  const pid_t a_pid = a.Pid();
  ASSERT_GT(a_pid, 0);
  ASSERT_TRUE(hold.WaitUntilHeld(a_pid)) << a.pane().Dump();

  ProgramRun b(a.work());
  b.Start();
  ASSERT_TRUE(AddAQuestion(b, "B?")) << b.pane().Dump();
  ASSERT_TRUE(b.Play({kMenuPrompt, {}, "e"})) << b.pane().Dump();
  ASSERT_EQ(b.WaitForEnd(), 0) << b.pane().Dump();
  ASSERT_EQ(a.work().Read("QUIZ.TTF"), old_file + b_record);

  hold.Release();
  ASSERT_TRUE(a.pane().WaitForText("Hit any key to return to system")) << a.pane().Dump();
  EXPECT_TRUE(a.pane().WaitForText("Disk full in line")) << a.pane().Dump();
  EXPECT_EQ(a.PressUntilEnd("Space"), 255) << a.pane().Dump();
  EXPECT_EQ(a.work().Read("QUIZ.TTF"), old_file + b_record);
}

}  // namespace
}  // namespace vellicor::e2e

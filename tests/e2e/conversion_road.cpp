/*
 * Brings a run of the program to its conversion and holds the archiver there through two names in
 * a folder apart from the run's: `pid`, which the script writes, and the pipe `go`, which it then
 * reads. The script must be laid before the conversion starts; after that WaitForStart takes the
 * id and Release lets the script go on.
 */
#include "tests/e2e/conversion_road.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "testing/session.h"

namespace vellicor::e2e {

HeldArchiver::HeldArchiver(std::string before_archiver)
    : before_archiver_(std::move(before_archiver)) {
  EXPECT_EQ(mkfifo(control_.PathOf("go").c_str(), 0600), 0);
}

std::string HeldArchiver::Script() const {
  // The rename makes `pid` appear with its content complete. The exec at the end keeps the process
  // id, so the id told is the archiver's too.
  return "#!/bin/sh\necho $$ >'" + control_.PathOf("pid.tmp") + "'\nmv '" +
         control_.PathOf("pid.tmp") + "' '" + control_.PathOf("pid") + "'\nread go <'" +
         control_.PathOf("go") + "'\n" + before_archiver_ + "\nexec '" + testing::ArchiverPath() +
         "' \"$@\"\n";
}

pid_t HeldArchiver::WaitForStart() const {
  if (!WaitForFile(control_.PathOf("pid"))) return -1;
  const pid_t pid = static_cast<pid_t>(std::atoi(control_.Read("pid").c_str()));
  // Taken away so that Started and the next wait see only a later run.
  unlink(control_.PathOf("pid").c_str());
  return pid;
}

bool HeldArchiver::Started() const { return control_.Exists("pid"); }

// Never waits for ever: a script that is not at its read (stopped, or not started) is not
// released.
void HeldArchiver::Release() const {
  for (int attempt = 0; attempt < 500; ++attempt) {
    // With O_NONBLOCK the open fails at once while the pipe has no reader, instead of blocking;
    // 500 tries 20 ms apart give the script about 10 seconds.
    const int fd = open(control_.PathOf("go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      const ssize_t written = write(fd, "go\n", 3);
      close(fd);
      EXPECT_EQ(written, 3);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the held archiver is not waiting to be released";
}

void LayArchiver(const testing::TempDir& folder, const std::string& script) {
  folder.Write("quorbelt.dat", script);
  chmod(folder.PathOf("quorbelt.dat").c_str(), 0755);
}

bool ChooseToConvert(ProgramRun& run, const std::string& number) {
  if (!run.pane().WaitForText(" 1 = create a new question and answer file")) return false;
  run.pane().Press("2");
  if (!run.pane().WaitForText(" 1 = convert a question and answer file")) return false;
  run.pane().Press("1");
  if (!run.pane().WaitForText(" convert")) return false;
  // The picker is left open with nothing typed, so the caller can choose later.
  if (number.empty()) return true;
  run.pane().Type(number);
  run.pane().Press("Enter");
  return true;
}

pid_t StartConversion(ProgramRun& run, const HeldArchiver& archiver) {
  run.work().Write("QUIZ.TTF", "t>A quiz\r\nb>Someone\r\n");
  LayArchiver(run.work(), archiver.Script());
  run.Start();
  // The caller gets -1 for a missing screen as for an archiver that did not start.
  if (!ChooseToConvert(run, "1")) return -1;
  return archiver.WaitForStart();
}

}  // namespace vellicor::e2e

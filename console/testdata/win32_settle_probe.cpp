// A run of the command line on a console of its own for the Windows ending tests: it makes
// QUIZ.TTF in the folder given as a file that settles the run at its commit, and presses
// Ctrl+C on its console at the step given ("write": before the file takes its name; "rename":
// as it does; "refused rename": as it would, where a file of the name is never replaced).
// Each press is waited for until the control handlers have had it. Exit status 0 when the
// file was made, 3 when the commit failed, 2 on wrong use; a run that the press ended has the
// status it gave.
#include <string>
#include <string_view>

#include "console/command_signals.h"
#include "console/files.h"
#include "console/whole_file.h"
#include "console/win32_api.h"
#include "testing/file_system_wrapper.h"

namespace {

HANDLE g_pressed = nullptr;
HANDLE g_handler_thread = nullptr;

// Registered after the program's own handler, so called before it: tells which thread the
// handlers run on, and passes the press on.
BOOL WINAPI Witness(DWORD) {
  g_handler_thread = ::OpenThread(SYNCHRONIZE, FALSE, ::GetCurrentThreadId());
  ::SetEvent(g_pressed);
  return FALSE;
}

// Ctrl+C on this console, returning once every handler has had it: their thread has ended. A
// press that ends the run never returns.
void PressCtrlC() {
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) ::ExitProcess(4);
  ::WaitForSingleObject(g_pressed, INFINITE);
  if (g_handler_thread == nullptr) ::ExitProcess(4);
  ::WaitForSingleObject(g_handler_thread, INFINITE);
}

class PressingFiles : public vellicor::testing::FileSystemWrapper {
 public:
  PressingFiles(vellicor::FileSystem& target, bool at_rename)
      : FileSystemWrapper(target), at_rename_(at_rename) {}
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    if (!at_rename_) PressCtrlC();
    return FileSystemWrapper::Write(fd, data, size);
  }
  int RenameHeld(int fd, const std::string& from, const std::string& to, bool replace) override {
    if (at_rename_) PressCtrlC();
    return FileSystemWrapper::RenameHeld(fd, from, to, replace);
  }

 private:
  bool at_rename_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string_view step = argv[2];
  if (step != "write" && step != "rename" && step != "refused rename") return 2;
  g_pressed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // A console of its own takes Ctrl+C, whatever the process that made it did with it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  vellicor::InstallCommandSignalHandlers();
  ::SetConsoleCtrlHandler(Witness, TRUE);
  vellicor::DirectoryFileSystem folder{std::string(argv[1])};
  PressingFiles files(folder, step != "write");
  vellicor::WholeFile file(files);
  file.SettleRunAtCommit();
  if (file.Create() || file.Write("new")) return 3;
  const auto replace =
      step == "refused rename" ? vellicor::Replace::kNever : vellicor::Replace::kUnlessProtected;
  return file.Commit("QUIZ.TTF", replace) ? 3 : 0;
}

/*
 * Runs a program as a child process whose output goes to files in a temporary folder, and gives
 * back its exit status and what it wrote. The constructor starts the child; Finished asks without
 * blocking and Wait blocks. Whichever of them collects the child stores its status and sets pid_
 * to -1, so that later calls answer from the stored status and do not wait on a process id that is
 * gone.
 */
#include "testing/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testing/temp_dir.h"

extern char** environ;

namespace vellicor::testing {

ProgramRun::ProgramRun(const std::string& folder, const std::vector<std::string>& arguments) {
  char pattern[] = "/tmp/vellicor-output-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no folder for the output");
  catch_folder_ = pattern;
  out_path_ = catch_folder_ + "/out";
  err_path_ = catch_folder_ + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files, unlike pipes, cannot fill up and stall the child while nobody reads them.
  posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT, 0600);
  // The child changes folder before the program is started, so a relative program path is looked
  // up from `folder`. posix_spawn does not search PATH.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument array must end with a null pointer. `arguments` needs at least the program's
  // path, as argv[0] is what gets started.
  argv.push_back(nullptr);
  const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
}

ProgramRun::~ProgramRun() {
  // Blocks until a child still running has ended, so that it is collected and no longer writes
  // into the folder when that is removed.
  if (pid_ > 0) Wait();
  std::error_code ignored;
  std::filesystem::remove_all(catch_folder_, ignored);
}

bool ProgramRun::Finished() {
  if (pid_ <= 0) return true;
  int status = 0;
  // With WNOHANG the answer is 0 while the child still runs.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  // An exit with 3 gives 3; an end by signal 9 gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

ProgramResult ProgramRun::Wait() {
  if (pid_ > 0) {
    int status = 0;
    // A signal that arrives in this process can break off the wait before the child has ended, so
    // the call is repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return ProgramResult{status_, ReadAll(out_path_), ReadAll(err_path_)};
}

ProgramResult RunProgramIn(const std::string& folder, const std::vector<std::string>& arguments) {
  return ProgramRun(folder, arguments).Wait();
}

}  // namespace vellicor::testing

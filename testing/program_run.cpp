/*
 * Starts a process with posix_spawn, its output going to files in a fresh temporary folder, and
 * collects the exit status, the peak memory and the text of those files. The constructor starts
 * the child; Finished polls and Wait blocks, and whichever sees the end first stores the outcome
 * and sets pid_ to -1, so that the child is reaped only once. The destructor waits if need be and
 * then removes the folder.
 */
#include "testing/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testing/temp_dir.h"

extern char** environ;

namespace vellicor::testing {

ProgramRun::ProgramRun(const std::string& folder, const std::vector<std::string>& arguments,
                       const ProgramStreams& streams) {
  char pattern[] = "/tmp/vellicor-output-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no folder for the output");
  catch_folder_ = pattern;
  out_path_ = catch_folder_ + "/out";
  err_path_ = catch_folder_ + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
  if (streams.out.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT, 0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT, 0600);
  // File actions run in the order added, so the opens above resolve relative paths against the
  // caller's folder, before the child moves to `folder`.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
}

ProgramRun::~ProgramRun() {
  // A child still running would go on writing into the folder being removed, so destruction can
  // block until it ends.
  if (pid_ > 0) Wait();
  std::error_code ignored;
  std::filesystem::remove_all(catch_folder_, ignored);
}

bool ProgramRun::Finished() {
  if (pid_ <= 0) return true;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid_, &status, WNOHANG, &usage) != pid_) return false;
  pid_ = -1;
  // An exit with 3 gives 3; an end by signal 9 gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  peak_memory_kb_ = usage.ru_maxrss;
  return true;
}

ProgramResult ProgramRun::Wait() {
  if (pid_ > 0) {
    int status = 0;
    struct rusage usage {};
    // A signal handled in this process can interrupt the wait, which is then started again.
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    peak_memory_kb_ = usage.ru_maxrss;
  }
  return ProgramResult{status_, ReadAll(out_path_), ReadAll(err_path_), peak_memory_kb_};
}

ProgramResult RunProgramIn(const std::string& folder, const std::vector<std::string>& arguments,
                           const ProgramStreams& streams) {
  return ProgramRun(folder, arguments, streams).Wait();
}

}  // namespace vellicor::testing

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/command.h"
#include "console/program_arguments.h"
#include "console/run_error.h"

extern char** environ;

namespace vellicor {

namespace {

constexpr const char* kNullDevice = "/dev/null";

// The program's file in the directory: never looked for along a search path.
std::string ProgramFile(const std::string& program) {
  if (program.find('.') == std::string::npos) return "./" + program + ".exe";
  return "./" + program;
}

// The errors with which a program that is missing or cannot be executed fails to start.
bool CannotBeStarted(int error_number) {
  switch (error_number) {
    case ENOENT:
    case EACCES:
    case ENOEXEC:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EPERM:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Prepare(int dir_fd, bool discard_output) {
    int result = posix_spawn_file_actions_addfchdir_np(&actions_, dir_fd);
    if (result == 0 && discard_output) {
      result = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, kNullDevice, O_RDONLY, 0);
      if (result == 0) {
        result =
            posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, kNullDevice, O_WRONLY, 0);
      }
      if (result == 0) {
        result =
            posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, kNullDevice, O_WRONLY, 0);
      }
    }
    // The program starts with no signal blocked and every signal at its default, whatever
    // this program has set up for its terminal.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (result == 0) result = posix_spawnattr_setsigmask(&attributes_, &none);
    if (result == 0) result = posix_spawnattr_setsigdefault(&attributes_, &all);
    // A session of its own: no controlling terminal, so it cannot touch ours (not even by
    // opening /dev/tty), and the terminal's and the job's signals reach only this program.
    if (result == 0) {
      result = posix_spawnattr_setflags(
          &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    return result;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// A copy of the folder's handle that a started program keeps, for as long as it lives.
class InheritedFolder {
 public:
  explicit InheritedFolder(int dir_fd) : fd_(::fcntl(dir_fd, F_DUPFD, 3)) {}
  ~InheritedFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  InheritedFolder(const InheritedFolder&) = delete;
  InheritedFolder& operator=(const InheritedFolder&) = delete;

 private:
  int fd_;
};

// Until the program has ended or a signal came. One that was stopped (by name, since no job
// control reaches its session) is continued: nobody else would, and the run would wait for
// ever.
bool Ended(pid_t pid, int& exit_status) {
  int status = 0;
  if (::waitpid(pid, &status, WUNTRACED) < 0) return errno != EINTR;
  if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
  if (!WIFSTOPPED(status)) return true;
  ::kill(pid, SIGCONT);
  return false;
}

}  // namespace

namespace {

// FILE (relative to the directory, or a full path) started as PROGRAM with the arguments;
// its exit status.
int Spawn(FileSystem& files, const std::string& file, const std::string& program,
          const std::vector<std::string>& arguments, bool discard_output,
          const ProgramWait& await) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  int result = setup.Prepare(files.DirectoryHandle(), discard_output);
  if (result != 0) ThrowErrno(result, FileAction::kRunProgram);

  pid_t pid = 0;
  {
    // The program inherits the open folder, and with it the folder's lock, which is let go
    // only once this run and the program have both ended: a run that dies while the program
    // works keeps the next run out until the program is done with the folder's names.
    const InheritedFolder inherited(files.DirectoryHandle());
    // posix_spawn, not posix_spawnp: the program is never looked for along PATH, and the
    // relative file name is taken in the directory the child has changed into.
    result =
        posix_spawn(&pid, file.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
  }
  if (result != 0) {
    if (CannotBeStarted(result)) return kNoExitStatus;
    ThrowErrno(result, FileAction::kRunProgram);
  }
  int exit_status = kNoExitStatus;
  const auto ended = [pid, &exit_status] { return Ended(pid, exit_status); };
  if (await) {
    await(ended);
  } else {
    while (!ended()) {
    }
  }
  return exit_status;
}

}  // namespace

int RunProgram(FileSystem& files, const std::string& program,
               const std::vector<std::string>& arguments, bool discard_output,
               const ProgramWait& await) {
  if (program.empty()) return kNoExitStatus;
  RefuseCutArguments(program, arguments);
  // A path is no program of the directory: it is not run, like a program that is missing.
  if (!IsHostFileName(program)) return kNoExitStatus;
  return Spawn(files, ProgramFile(program), program, arguments, discard_output, await);
}

int RunInstalledProgram(FileSystem& files, const std::string& path,
                        const std::vector<std::string>& arguments, bool discard_output,
                        const ProgramWait& await) {
  if (path.empty() || path[0] != '/') return kNoExitStatus;
  RefuseCutArguments(path, arguments);
  return Spawn(files, path, path.substr(path.rfind('/') + 1), arguments, discard_output, await);
}

std::string OwnProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

}  // namespace vellicor

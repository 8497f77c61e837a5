/*
 * Runs another program to its end for its exit status, and counts the descriptors this process has
 * open. Both functions have a Windows body and a POSIX body, picked at compile time by _WIN32, and
 * neither keeps state between calls.
 */
#include "testing/child_process.h"

#include <filesystem>

#ifdef _WIN32
#include <io.h>

#include "console/win32_api.h"
#else
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace vellicor::testing {

#ifdef _WIN32

int RunToEnd(const std::string& path, const std::vector<std::string>& arguments) {
  const std::wstring program = std::filesystem::path(path).wstring();
  // Windows takes one command line instead of an array, so the quotes hold a path or argument with
  // spaces together. The program's own path comes first, as argv[0].
  std::wstring line = L"\"" + program + L"\"";
  for (const auto& argument : arguments)
    line += L" \"" + std::filesystem::path(argument).wstring() + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process)) {
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const bool known = ::GetExitCodeProcess(process.hProcess, &status) != 0;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return known ? static_cast<int>(status) : -1;
}

namespace {

void IgnoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

}  // namespace

int OpenDescriptors() {
  // The run-time gives out the lowest free numbers, so the open ones lie below a few
  // thousand; a number not in use is an invalid parameter to it, answered here with -1.
  const _invalid_parameter_handler before =
      ::_set_invalid_parameter_handler(IgnoreInvalidParameter);
  int count = 0;
  for (int fd = 0; fd < 2048; ++fd) {
    if (::_get_osfhandle(fd) != -1) ++count;
  }
  ::_set_invalid_parameter_handler(before);
  return count;
}

#else

int RunToEnd(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The null pointer marks the end of the array for posix_spawn. The other entries point into
  // `path` and `arguments`, so those must stay unchanged until the spawn returns.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit status and gives -1, while one that calls exit(3) gives
  // 3.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int OpenDescriptors() {
  int count = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (d != nullptr && ::readdir(d) != nullptr) ++count;
  if (d != nullptr) ::closedir(d);
  return count;
}

#endif

}  // namespace vellicor::testing

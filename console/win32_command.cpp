// Programs over Win32: the program is the file in the folder (never looked for along PATH,
// never run through a command interpreter), and its command line is quoted so that the
// run-time of every program splits it back into exactly our arguments.

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/command.h"
#include "console/program_arguments.h"
#include "console/run_error.h"
#include "console/win32_api.h"
#include "console/win32_names.h"

namespace vellicor {

namespace {

// The program's file in the folder, as the PC looks for a program named without extension.
std::string ProgramFile(const std::string& program) {
  if (program.find('.') == std::string::npos) return program + ".exe";
  return program;
}

// One argument as the splitting rules of the run-time read it back: in quotes when it is
// empty or holds a blank, a tab or a quote; a quote and the backslashes before a quote or
// before the closing quote doubled by a backslash each.
void AppendQuoted(std::wstring_view argument, std::wstring& line) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The program's name comes first and is read by other rules: only quotes around it, no
// escapes; so a name with a quote in it cannot be given.
bool AppendProgramName(std::wstring_view name, std::wstring& line) {
  if (name.find(L'"') != std::wstring_view::npos) return false;
  line += L'"';
  line += name;
  line += L'"';
  return true;
}

// The errors with which a program that is missing or cannot be executed fails to start.
bool CannotBeStarted(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_SHARING_VIOLATION:
      return true;
    default:
      return false;
  }
}

// The null device for the three standard streams, inherited by the program alone.
class NullStreams {
 public:
  NullStreams() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    input_ = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
    output_ = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            OPEN_EXISTING, 0, nullptr);
  }
  ~NullStreams() {
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
    if (output_ != INVALID_HANDLE_VALUE) ::CloseHandle(output_);
  }
  NullStreams(const NullStreams&) = delete;
  NullStreams& operator=(const NullStreams&) = delete;

  bool Open() const { return input_ != INVALID_HANDLE_VALUE && output_ != INVALID_HANDLE_VALUE; }
  void Give(STARTUPINFOW& start) const {
    start.dwFlags |= STARTF_USESTDHANDLES;
    start.hStdInput = input_;
    start.hStdOutput = output_;
    start.hStdError = output_;
  }

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
};

}  // namespace

namespace {

// The program NAME started from its file: FULL_PATH where it is given, else FILE in the
// folder; its exit status.
int Spawn(FileSystem& files, const std::wstring* full_path, const std::wstring& file,
          const std::wstring& name, const std::vector<std::string>& arguments,
          bool discard_output) {
  // The arguments are names and text in the folder's own text for names.
  const NameText text = files.Names();
  std::wstring line;
  if (!AppendProgramName(name, line)) return kNoExitStatus;
  for (const auto& argument : arguments) {
    line += L' ';
    if (text == NameText::kUtf8) {
      const auto wide = WideFromUtf8(argument);
      if (!wide) ThrowErrno(EINVAL, FileAction::kRunProgram);
      AppendQuoted(*wide, line);
    } else {
      AppendQuoted(WideText(argument), line);
    }
  }

  const std::wstring folder = PlainFolderOf(files.DirectoryHandle());
  if (folder.empty()) ThrowErrno(EIO, FileAction::kRunProgram);
  std::wstring application;
  if (full_path != nullptr) {
    application = *full_path;
  } else {
    application = folder;
    if (application.back() != L'\\') application += L'\\';
    application += file;
  }
  // A folder is no program. Asked first: wine's answer to starting one (an invalid handle)
  // is no error of a program that cannot be started.
  const DWORD attributes = ::GetFileAttributesW(application.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return kNoExitStatus;

  STARTUPINFOW start{};
  start.cb = sizeof start;
  NullStreams null_streams;
  // A program whose output is discarded gets a console of its own that nobody sees, so it
  // cannot draw on ours nor take our keys.
  DWORD creation = 0;
  if (discard_output) {
    if (!null_streams.Open()) ThrowErrno(ErrnoFromWin32(::GetLastError()), FileAction::kRunProgram);
    null_streams.Give(start);
    creation |= CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, discard_output,
                        creation, nullptr, folder.c_str(), &start, &process)) {
    const DWORD error = ::GetLastError();
    if (CannotBeStarted(error)) return kNoExitStatus;
    ThrowErrno(ErrnoFromWin32(error), FileAction::kRunProgram);
  }
  ::CloseHandle(process.hThread);
  // No signals to answer meanwhile: the console's own events wait for the program's end.
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  const bool told = ::GetExitCodeProcess(process.hProcess, &exit_code) != 0;
  ::CloseHandle(process.hProcess);
  // A status beyond what a program gives itself is the system's word for an end it forced.
  return told && exit_code <= 255 ? static_cast<int>(exit_code) : kNoExitStatus;
}

}  // namespace

int RunProgram(FileSystem& files, const std::string& program,
               const std::vector<std::string>& arguments, bool discard_output,
               const ProgramWait& /*await*/) {
  if (program.empty()) return kNoExitStatus;
  RefuseCutArguments(program, arguments);
  // A path is no program of the folder: it is not run, like a program that is missing.
  if (!IsHostFileName(program)) return kNoExitStatus;
  const NameText text = files.Names();
  const auto file = WideName(ProgramFile(program), text);
  const auto name = WideName(program, text);
  if (!file || !name) return kNoExitStatus;
  return Spawn(files, nullptr, *file, *name, arguments, discard_output);
}

int RunInstalledProgram(FileSystem& files, const std::string& path,
                        const std::vector<std::string>& arguments, bool discard_output,
                        const ProgramWait& /*await*/) {
  if (path.empty()) return kNoExitStatus;
  RefuseCutArguments(path, arguments);
  const auto full = WideFromUtf8(path);
  // A path from the folder would be taken from the process's own working folder instead.
  if (!full || !std::filesystem::path(*full).is_absolute()) return kNoExitStatus;
  const std::wstring name = full->substr(full->find_last_of(L"\\/") + 1);
  return Spawn(files, &*full, name, name, arguments, discard_output);
}

std::string OwnProgramFolder() {
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return Utf8FromWide(path.substr(0, path.find_last_of(L"\\/")));
}

}  // namespace vellicor

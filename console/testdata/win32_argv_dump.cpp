// A program for the command tests on Windows: records its arguments (as the run-time splits
// its command line) in UTF-8, whether its standard input and output are the null device, and
// the kind of its standard output, in its working folder. With a file "slow" in the folder it
// takes a while first; "end.out" is written last.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  return bytes;  // with its NUL
}

// The null device is a character device that is no console.
bool IsNullDevice(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && !::GetConsoleMode(handle, &mode);
}

bool Record(const char* name, const std::string& text) {
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (::GetFileAttributesW(L"slow") != INVALID_FILE_ATTRIBUTES) ::Sleep(500);

  std::string arguments;
  // Every argument after the program name, each ended by a NUL.
  for (int i = 1; i < argc; ++i) arguments += Utf8(argv[i]);
  if (!Record("argv.out", arguments) ||
      !Record("stdin.out", IsNullDevice(STD_INPUT_HANDLE) ? "null" : "other") ||
      !Record("stdout.out", IsNullDevice(STD_OUTPUT_HANDLE) ? "null" : "other") ||
      !Record("stdout.type", std::to_string(::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE))))) {
    return 1;
  }
  return Record("end.out", "end") ? 3 : 1;
}

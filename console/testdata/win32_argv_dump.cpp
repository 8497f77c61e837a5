// A program for the command tests on Windows: records its arguments (as the run-time splits
// its command line) in UTF-8, and what its standard output is, in its working folder.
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::FILE* out = std::fopen("argv.out", "wb");
  if (out == nullptr) return 1;
  // Every argument after the program name, each ended by a NUL.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = Utf8(argv[i]);
    std::fwrite(argument.data(), 1, argument.size(), out);
  }
  std::fclose(out);

  std::FILE* kind = std::fopen("stdout.out", "wb");
  if (kind == nullptr) return 1;
  std::fprintf(kind, "%lu", ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)));
  std::fclose(kind);
  return 3;
}

// A program for the command tests: records its arguments and whether its standard input and
// output are the null device in its working directory, and writes a line to standard output
// and standard error. With a file "slow" in the directory it takes a while first; "end.out"
// is written last.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

bool IsNullDevice(int fd) {
  struct stat st;
  struct stat null_st;
  return fstat(fd, &st) == 0 && stat("/dev/null", &null_st) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null_st.st_rdev;
}

bool Record(const char* name, const char* data, std::size_t size) {
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  std::fwrite(data, 1, size, out);
  return std::fclose(out) == 0;
}

bool Record(const char* name, const char* text) { return Record(name, text, std::strlen(text)); }

}  // namespace

int main(int argc, char** argv) {
  struct stat slow;
  if (stat("slow", &slow) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::FILE* out = std::fopen("argv.out", "wb");
  if (out == nullptr) return 1;
  // Every argument after the program name, each ended by a NUL.
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  std::fclose(out);

  if (!Record("stdin.out", IsNullDevice(STDIN_FILENO) ? "null" : "other") ||
      !Record("stdout.out", IsNullDevice(STDOUT_FILENO) ? "null" : "other")) {
    return 1;
  }
  std::fputs("argv_dump output\n", stdout);
  std::fputs("argv_dump error\n", stderr);
  return Record("end.out", "end") ? 3 : 1;
}

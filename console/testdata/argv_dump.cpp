// A program for the command tests: records its arguments and what its standard input is in
// its working directory, and writes a line to standard output and standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::FILE* out = std::fopen("argv.out", "wb");
  if (out == nullptr) return 1;
  // Every argument after the program name, each ended by a NUL.
  for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  std::fclose(out);

  struct stat in_st;
  struct stat null_st;
  bool null_input = fstat(STDIN_FILENO, &in_st) == 0 && stat("/dev/null", &null_st) == 0 &&
                    in_st.st_rdev == null_st.st_rdev && S_ISCHR(in_st.st_mode);
  std::FILE* input = std::fopen("stdin.out", "wb");
  if (input == nullptr) return 1;
  std::fputs(null_input ? "null" : "other", input);
  std::fclose(input);

  std::fputs("argv_dump output\n", stdout);
  std::fputs("argv_dump error\n", stderr);
  return 3;
}

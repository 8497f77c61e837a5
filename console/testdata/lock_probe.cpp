// A program for the folder lock tests: another run in the folder given. Exit
// status 0 when it got the folder's lock (and gave it back), 1 when another run holds it,
// 2 on any other answer.
#include <cerrno>
#include <string>

#include "console/files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vellicor::DirectoryFileSystem folder{std::string(argv[1])};
  const int result = folder.LockFolder(false);
  if (result == -EWOULDBLOCK) return 1;
  if (result != 0) return 2;
  folder.UnlockFolder();
  return 0;
}

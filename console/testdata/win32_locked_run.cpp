// A run that holds its folder and starts the folder's program "held" (as a conversion starts
// its archiver) with the arguments given after the folder. Exit status 0 when the program
// ran to its end, 2 when the folder could not be had.
#include <string>
#include <vector>

#include "console/command.h"
#include "console/files.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  vellicor::DirectoryFileSystem folder{std::string(argv[1])};
  if (folder.LockFolder(false) != 0) return 2;
  vellicor::RunProgram(folder, "held", std::vector<std::string>(argv + 2, argv + argc), true);
  folder.UnlockFolder();
  return 0;
}

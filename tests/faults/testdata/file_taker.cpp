// An archiver for the error address tests that packs nothing and takes one file of its
// folder away: the one that "take-away.txt" there names, renamed to that name with ".gone".
// A rename, not a deletion, so that it can take its own program file away on Windows too.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

int main() {
  std::ifstream list("take-away.txt");
  std::string name;
  if (!std::getline(list, name)) return 1;
  std::error_code error;
  std::filesystem::rename(name, name + ".gone", error);
  return error ? 1 : 0;
}

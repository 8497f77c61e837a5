// A program for the append test: another run adding records to a file of the folder, each
// record in one write, through one descriptor opened for appending. Arguments: the folder,
// the file's name, the record's text and how many times to add it. Exit status 0 when every
// record was written whole, 2 otherwise.
#include <fcntl.h>

#include <cstdlib>
#include <string>

#include "console/files.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  vellicor::DirectoryFileSystem folder{std::string(argv[1])};
  const std::string record = std::string(argv[3]) + "\r\n";
  const long count = std::strtol(argv[4], nullptr, 10);
  const int fd = folder.Open(argv[2], O_RDWR | O_CREAT | O_APPEND, 0666);
  if (fd < 0) return 2;
  bool whole = true;
  for (long i = 0; i < count && whole; ++i) {
    whole = folder.Write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  }
  return folder.Close(fd) == 0 && whole ? 0 : 2;
}

// The stand-in archiver that the program runs as "zip.exe":
//
//   zip -ex GAME SOURCE
//
// writes GAME as a new ZIP archive holding SOURCE under its own name, deflated at the highest
// level, with SOURCE's time stamp. libzip writes the archive to a temporary file beside GAME
// and renames it into place only when it is complete, removing it otherwise, so a failed run
// writes no game file (an older file of that name stays as it was).

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;
constexpr zip_uint32_t kHighestLevel = 9;

int Fail(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return kFailureStatus;
}

// The name the file goes under in the archive: its own name, without the folder.
std::string OwnName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Pack(const char* program, const std::string& game, const std::string& source) {
  struct stat info;
  if (::stat(source.c_str(), &info) != 0)
    return Fail(program, "cannot read " + source + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(program, "cannot read " + source + ": not a file");

  int open_error = 0;
  zip_t* archive = zip_open(game.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    std::string why = "cannot write " + game + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Fail(program, why);
  }
  auto give_up = [&](const std::string& what) {
    std::string why = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    return Fail(program, why);
  };

  // A length of -1 reads the file to its end.
  zip_source_t* data = zip_source_file(archive, source.c_str(), 0, -1);
  if (data == nullptr) return give_up("cannot read " + source);
  const zip_int64_t index = zip_file_add(archive, OwnName(source).c_str(), data, 0);
  if (index < 0) {
    zip_source_free(data);
    return give_up("cannot add " + source);
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kHighestLevel) != 0 ||
      zip_file_set_mtime(archive, entry, info.st_mtime, 0) != 0)
    return give_up("cannot add " + source);
  if (zip_close(archive) != 0) return give_up("cannot write " + game);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "zip";
  if (argc != 4 || std::string_view(argv[1]) != "-ex" || *argv[2] == '\0' || *argv[3] == '\0') {
    std::fprintf(stderr, "usage: %s -ex GAME SOURCE\n", program);
    return kUsageStatus;
  }
  return Pack(program, argv[2], argv[3]);
}

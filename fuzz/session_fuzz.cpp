// The whole dialogue driven by any keys, in a temporary directory with the stand-in archiver
// and a few saved files, optionally with one failing file operation or a disk that fills up.
// After every run: it ended through one of the program's ends; every
// question-and-answer file it wrote is a header and whole records; the archiver data file is
// under one of its two names, whole; no temporary file is left; the cursor never left the
// screen; and nothing outside the run's directory changed (the process's working directory
// and the folder the temporary directories live in are watched).

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "console/screen.h"
#include "console/whole_file.h"
#include "fuzz/fuzz_keys.h"
#include "testing/faulty_files.h"
#include "testing/qa_file_check.h"
#include "testing/session.h"

namespace {

using vellicor::Screen;
using vellicor::testing::FaultyFileSystem;
using vellicor::testing::FileOp;
using vellicor::testing::ReadAll;
using vellicor::testing::RunSession;
using vellicor::testing::SessionOptions;
using vellicor::testing::SessionResult;
using vellicor::testing::Stroke;

constexpr std::size_t kMaxKeys = 300;
constexpr int kErrnos[] = {ENOSPC,  EACCES, EROFS,  ENOENT, EMFILE, EIO,
                           ENOTDIR, EEXIST, EISDIR, EPERM,  EXDEV,  EINVAL};

const std::string kOldFile = "t>Old quiz\r\nb>Someone\r\nq>Old?\r\n1>yes\r\n2>no\r\na>1\r\nc>\r\n";
const std::string kMarkedFile = "t>Marked\r\nb>Someone\r\n\x1a";

[[noreturn]] void Fail(const std::string& what, const SessionResult* result = nullptr) {
  std::fprintf(stderr, "%s\n", what.c_str());
  if (result != nullptr) std::fprintf(stderr, "%s\n", result->Dump().c_str());
  std::abort();
}

// Name, kind, size and modification time of every entry of a folder.
using Listing = std::map<std::string, std::tuple<unsigned, long long, long long, long>>;
Listing ListingOf(const std::string& path) {
  Listing listing;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) Fail("cannot read " + path);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((path + "/" + name).c_str(), &st) != 0) continue;
    listing[name] = {st.st_mode, static_cast<long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  }
  closedir(dir);
  return listing;
}

struct Watch {
  std::string cwd;       // the process works here: a relative path gone astray lands in it
  std::string temp;      // TMPDIR: the temporary directories of the runs
  std::string archiver;  // the stand-in archiver's bytes
  struct stat archiver_stat;
  Listing cwd_listing;
};
Watch* watch = nullptr;

bool CursorOnScreen(const Screen& screen) {
  return screen.CursorRow() >= 1 && screen.CursorRow() <= vellicor::kRows &&
         screen.CursorColumn() >= 1 && screen.CursorColumn() <= vellicor::kColumns;
}

bool EndsWithTtf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".ttf";
}

// The built archiver, unchanged: the same file with the size and time it had at the start,
// or a copy with its bytes.
bool IsTheArchiver(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const struct stat& built = watch->archiver_stat;
  if (st.st_dev == built.st_dev && st.st_ino == built.st_ino) {
    return st.st_size == built.st_size && st.st_mtim.tv_sec == built.st_mtim.tv_sec &&
           st.st_mtim.tv_nsec == built.st_mtim.tv_nsec;
  }
  return ReadAll(path) == watch->archiver;
}

void CheckDirectory(const SessionResult& result, const std::map<std::string, std::string>& seeded,
                    bool broken_archiver) {
  const auto& dir = *result.dir;
  for (const std::string& name : dir.Names()) {
    if (name.starts_with(vellicor::kTemporaryPrefix)) Fail("temporary file left: " + name, &result);
    if (name == "trivia.q&a" && result.status == 0) Fail("transfer file left", &result);
    if (!EndsWithTtf(name)) continue;
    const std::string bytes = dir.Read(name);
    const auto seed = seeded.find(name);
    if (seed != seeded.end() && seed->second == bytes) continue;
    const std::string problem = vellicor::testing::QaFileProblem(bytes);
    if (!problem.empty()) Fail(name + ": " + problem, &result);
  }
  const bool stored = dir.Exists("quorbelt.dat");
  const bool working = dir.Exists("zip.exe");
  if (stored == working) Fail("archiver data file not under exactly one name", &result);
  const std::string data_file = dir.PathOf(stored ? "quorbelt.dat" : "zip.exe");
  if (broken_archiver ? !ReadAll(data_file).empty() : !IsTheArchiver(data_file))
    Fail("archiver data file changed", &result);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char base[] = "/tmp/vellicor-fuzz-XXXXXX";
  if (mkdtemp(base) == nullptr) Fail("mkdtemp");
  watch = new Watch;
  watch->cwd = std::string(base) + "/cwd";
  watch->temp = std::string(base) + "/tmp";
  if (mkdir(watch->cwd.c_str(), 0700) != 0 || mkdir(watch->temp.c_str(), 0700) != 0) Fail("mkdir");
  std::ofstream(watch->cwd + "/untouched") << "sentinel";
  std::atexit([] { std::filesystem::remove_all(std::filesystem::path(watch->cwd).parent_path()); });
  if (chdir(watch->cwd.c_str()) != 0) Fail("chdir");
  setenv("TMPDIR", watch->temp.c_str(), 1);
  watch->archiver = ReadAll(vellicor::testing::ArchiverPath());
  if (watch->archiver.empty() ||
      stat(vellicor::testing::ArchiverPath().c_str(), &watch->archiver_stat) != 0)
    Fail("the stand-in archiver is not built");
  watch->cwd_listing = ListingOf(watch->cwd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t layout = data[0];
  SessionOptions options;
  if (layout & 1) options.files["OLD.TTF"] = kOldFile;
  if (layout & 2) options.files["MARK.TTF"] = kMarkedFile;
  if (layout & 4) options.files["OLD.TRV"] = "an older game file";
  if (layout & 8) options.files["trivia.tmp"] = "left over";
  // The archiver goes in as a second link to the built one where it can: copying it for
  // every run would cost more than the run. Writing through it would show as a change.
  options.archiver = false;
  const std::string name = (layout & 16) ? "zip.exe" : "quorbelt.dat";  // zip.exe: left over
  const bool broken = (layout & 32) != 0;  // a data file that cannot run: no game file
  options.prepare = [name, broken](vellicor::testing::TempDir& dir) {
    const std::string path = dir.PathOf(name);
    if (broken) {
      dir.Write(name, "");
    } else if (link(vellicor::testing::ArchiverPath().c_str(), path.c_str()) != 0) {
      dir.Write(name, watch->archiver);
      chmod(path.c_str(), 0755);
    }
  };
  const std::map<std::string, std::string> seeded = options.files;
  std::size_t keys_from = 1;
  if ((layout & 64) != 0 && size >= 4) {
    // One failing call of the file layer: which operation, which call, which errno.
    keys_from = 4;
    const auto op = static_cast<FileOp>(data[1] % vellicor::testing::kFileOpCount);
    const int nth = 1 + data[2] % 32;
    const int error_number = kErrnos[data[3] % (sizeof kErrnos / sizeof kErrnos[0])];
    options.wrap_files = [=](vellicor::FileSystem& real) {
      auto faulty = std::make_unique<FaultyFileSystem>(real);
      faulty->FailCall(op, nth, error_number);
      return std::unique_ptr<vellicor::FileSystem>(std::move(faulty));
    };
  } else if ((layout & 128) != 0 && size >= 3) {
    // A disk that fills up.
    keys_from = 3;
    const std::size_t budget = data[1] * 256u + data[2];
    options.wrap_files = [=](vellicor::FileSystem& real) {
      auto faulty = std::make_unique<FaultyFileSystem>(real);
      faulty->FailWritesAfter(budget);
      return std::unique_ptr<vellicor::FileSystem>(std::move(faulty));
    };
  }
  for (Stroke& stroke : vellicor::fuzz::StrokesOf(data + keys_from, size - keys_from, kMaxKeys))
    options.keys.Add(std::move(stroke));

  {
    const SessionResult result = RunSession(std::move(options));
    if (result.status != 0 && result.status != 255)
      Fail("run ended with status " + std::to_string(result.status), &result);
    for (const Screen& shown : result.wait_screens) {
      if (!CursorOnScreen(shown)) Fail("cursor off the screen at a key wait", &result);
    }
    if (!CursorOnScreen(result.screen)) Fail("cursor off the screen at the end", &result);
    CheckDirectory(result, seeded, broken);
    if (ListingOf(watch->temp).size() != 1) Fail("something beside the run's directory", &result);
  }
  if (!ListingOf(watch->temp).empty()) Fail("the run's directory was not removed");
  if (ListingOf(watch->cwd) != watch->cwd_listing) Fail("the working directory changed");
  return 0;
}

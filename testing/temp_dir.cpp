#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include "console/win32_api.h"
#include "console/win32_names.h"
#endif

namespace vellicor::testing {

namespace {

// A file of the directory: on Windows the name's bytes are PC characters, as the program
// takes them, and a name on the disk is read back so.
std::filesystem::path Local(const std::string& directory, const std::string& name) {
#ifdef _WIN32
  return std::filesystem::path(directory) / WideText(name);
#else
  return std::filesystem::path(directory) / name;
#endif
}

std::string NameOf(const std::filesystem::path& file) {
#ifdef _WIN32
  return PcName(file.filename().wstring()).value_or("?");
#else
  return file.filename().string();
#endif
}

#ifdef _WIN32
bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path that wine gives a Windows one; empty when it gives none.
std::string UnixPath(const std::filesystem::path& path) {
  using UnixFileName = char* (*)(const wchar_t*);
  const auto unix_file_name = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_file_name == nullptr) return "";
  char* name = unix_file_name(std::filesystem::path(path).make_preferred().wstring().c_str());
  if (name == nullptr) return "";
  std::string unix_path = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return unix_path;
}

// Wine's CreateSymbolicLinkW says yes and makes nothing, and wine offers no call that makes a
// Unix link; the Windows program under wine runs on Linux, whose symlink call (number 88 on
// x86-64) makes one in the folder that wine maps.
bool MakeUnixLink(const std::filesystem::path& link, const std::string& target) {
  const std::string link_path = UnixPath(link);
  const std::string target_path = target.find_first_of("/\\") == std::string::npos
                                      ? target
                                      : UnixPath(std::filesystem::path(target));
  if (link_path.empty() || target_path.empty()) return false;
#if defined(__x86_64__)
  long result = 88;
  asm volatile("syscall"
               : "+a"(result)
               : "D"(target_path.c_str()), "S"(link_path.c_str())
               : "rcx", "r11", "memory");
  return result == 0;
#else
  return false;
#endif
}
#endif

std::string ContentOf(std::istream& in) {
  std::ostringstream content;
  // With an empty file nothing is inserted and the stream's fail bit is set; str() still gives the
  // empty text.
  content << in.rdbuf();
  return content.str();
}

}  // namespace

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp here: a new name is tried until one is free.
  std::random_device seed;
  std::mt19937 bits(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate = base / ("vellicor-test-" + std::to_string(bits()));
    // create_directory answers false when the directory exists already, which leads to another
    // try; other errors throw.
    if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
  }
  if (path_.empty()) throw std::runtime_error("no temporary directory");
#else
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vellicor-test-XXXXXX";
  // mkdtemp writes the chosen letters over the X's in place, so it needs a writable buffer, and
  // `pattern` holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors during the clean-up are dropped.
  std::error_code ignored;
  // Restore write permission that a test may have taken away (on Windows a read-only file
  // cannot be removed either), then remove everything; links are never followed out.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // permissions() follows links, so without this test a link would change the rights of its
    // target, which may lie outside the directory.
    if (!entry.is_symlink(ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
  }
  // The loop visits the entries but not the directory itself, and removing entries takes write
  // permission on the directory that holds them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  // Replaces the whole content of a file that exists already.
  std::ofstream out(Local(path_, name), std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as empty text, where TempDir::Read throws.
  std::ifstream in(path, std::ios::binary);
  return ContentOf(in);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(Local(path_, name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return ContentOf(in);
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link whose target is missing counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(Local(path_, name), ignored));
}

void TempDir::MakeFolder(const std::string& name) const {
  // The answer is false when the folder is there already, so making it twice throws.
  if (!std::filesystem::create_directory(Local(path_, name)))
    throw std::runtime_error("cannot make the folder " + name);
}

bool LinksAreSeen() {
#ifdef _WIN32
  return !UnderWine();
#else
  return true;
#endif
}

bool TempDir::MakeLink(const std::string& name, const std::string& target) const {
  const std::filesystem::path link = Local(path_, name);
#ifdef _WIN32
  const std::filesystem::path to = target.find_first_of("/\\") == std::string::npos
                                       ? std::filesystem::path(WideText(target))
                                       : std::filesystem::path(target);
  std::error_code ignored;
  const DWORD flags = std::filesystem::is_directory(link.parent_path() / to, ignored)
                          ? SYMBOLIC_LINK_FLAG_DIRECTORY
                          : 0;
  if (UnderWine()) return MakeUnixLink(link, target);
  if (!::CreateSymbolicLinkW(link.wstring().c_str(), to.wstring().c_str(), flags)) return false;
#else
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (error) return false;
#endif
  return Exists(name);
}

void TempDir::MakeReadOnly(const std::string& name) const {
  // The remove option takes away just the three write bits. Without it they would replace the
  // permissions, leaving the file writable and not readable.
  std::filesystem::permissions(Local(path_, name),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(NameOf(entry.path()));
  // The iterator's order is unspecified, so sorting lets callers compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vellicor::testing

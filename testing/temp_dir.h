#pragma once

#include <string>
#include <vector>

namespace vellicor::testing {

// The whole content of the file at `path`, byte for byte; the empty text when it cannot be
// read.
std::string ReadAll(const std::string& path);

// Whether the program sees a link that MakeLink made as a link: not under wine (8.0), which
// shows a Unix link as the file it leads to and one that leads nowhere as no file at all.
bool LinksAreSeen();

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Every entry's name (no "." and ".."), sorted.
  std::vector<std::string> Names() const;

  void MakeFolder(const std::string& name) const;
  // A symbolic link `name` to `target` (a name in this directory or a path); false where no
  // link can be made (a Windows without the right to make them). Under wine the link is the
  // Unix one that wine's folders map, which wine shows as its target (a dangling one as no
  // file): see LinksAreSeen.
  bool MakeLink(const std::string& name, const std::string& target) const;
  // Takes away every write permission: on Windows the file's read-only mark.
  void MakeReadOnly(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace vellicor::testing

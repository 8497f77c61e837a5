#pragma once

// A file that appears whole or not at all, under its name in the folder: written under a
// hidden temporary name of its own beside it, put on the disk, renamed into place, and the
// folder's names put on the disk after it. The temporary file is removed on every failure,
// and by a dead run's successor (ClearDeadTemporaries) when the run ends without a word.

#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"

namespace vellicor {

// The start of the temporary files' names; the rest is the run's process number and a count.
inline constexpr std::string_view kTemporaryPrefix = ".vellicor-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";

// Writes all of `bytes`, however many calls it takes; 0, or -errno of the failing write (a
// write that takes nothing counts as a full disk).
int WriteAll(FileSystem& files, int fd, std::string_view bytes);

// What the name of a file put in place may hold already.
enum class Replace {
  kNever,            // nothing: a file of the name stays as it is and the commit fails
  kUnlessProtected,  // a file that nobody may write stays; any other is replaced
  kAnything,         // whatever stands there, even a link (the link itself is replaced)
};

// The step at which a whole file failed, with the errno of its call.
struct WholeFileFailure {
  enum class Step {
    kCreate,     // the temporary file cannot be made
    kWrite,      // a write or the sync of the temporary file
    kClose,      // the close of the temporary file
    kProtected,  // the name holds a file that nobody may write (no errno)
    kRename,     // the temporary file cannot take the name (EEXIST: the name is taken), or
                 // the name cannot be looked up
    kSyncFolder  // the file is in place, but its name may not survive a power cut
  };
  Step step;
  int error_number;
};

class WholeFile {
 public:
  explicit WholeFile(FileSystem& files) : files_(files) {}
  ~WholeFile() { Discard(); }
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  std::optional<WholeFileFailure> Create();
  // All of the bytes; after a failure the file is given up (Commit then reports it).
  std::optional<WholeFileFailure> Write(std::string_view bytes);
  // Syncs and closes the temporary file and renames it to `name` as `replace` allows, then
  // syncs the folder. On a failure before the rename the temporary file is gone.
  std::optional<WholeFileFailure> Commit(const std::string& name, Replace replace);
  // Gives the file up: the temporary file goes.
  void Discard();

  const std::string& temporary_name() const { return temporary_; }

 private:
  FileSystem& files_;
  std::string temporary_;
  int fd_ = -1;
  int live_slot_ = -1;
  std::optional<WholeFileFailure> failure_;
};

// Removes what dead runs left in the folder: the temporary files of this kind that no live
// run holds, and, when the caller holds the folder lock (so that no other run converts), the
// older temporary files of the built-in copy and those of the archiver. Failures are passed
// over: what cannot be removed now is tried again by a later run.
void ClearDeadTemporaries(FileSystem& files, bool folder_held);
// The same for one hidden file's name, for a pass over the folder that serves more than this.
void ClearIfDead(FileSystem& files, const std::string& name, bool folder_held);

}  // namespace vellicor

#pragma once

// A file that appears whole or not at all, under its name in the folder: written under a
// hidden temporary name of its own beside it, put on the disk, given the mode, owner and group
// of the file it replaces, renamed into place while still held, and the folder's names put on
// the disk after it. The temporary file is removed on every failure, and by a dead run's
// successor (ClearDeadTemporaries) when the run ends without a word. A file whose owner this
// run cannot keep is written over in place instead, as its user could do by hand.

#include <cstddef>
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
// `written`, where given, tells how many bytes went to the file, also on a failure.
int WriteAll(FileSystem& files, int fd, std::string_view bytes, std::size_t* written = nullptr);
// The same at an offset (FileSystem::WriteAt), also on a file opened for appending.
int WriteAllAt(FileSystem& files, int fd, std::string_view bytes, off_t offset,
               std::size_t* written = nullptr);

// What the name of a file put in place may hold already.
enum class Replace {
  kNever,            // nothing: a file of the name stays as it is and the commit fails
  kUnlessProtected,  // a file this run may not write stays (for whatever reason); any other
                     // is replaced, keeping its mode, owner and group, or written over in
                     // place where its owner or group cannot be kept (a link is replaced)
  kAnything,         // whatever stands there, even a link (the link itself is replaced)
};

// The step at which a whole file failed, with the errno of its call.
struct WholeFileFailure {
  enum class Step {
    kCreate,       // the temporary file cannot be made
    kWrite,        // a write or the sync of the temporary file
    kClose,        // the close of the file once it has its name (it is in place)
    kProtected,    // the name holds a file that this run may not write (no errno)
    kRename,       // the temporary file cannot take the name (EEXIST: the name is taken), or
                   // the name cannot be looked up
    kInPlaceOpen,  // the file to write over in place cannot be opened (it is as it was)
    kInPlace,      // a write or sync of the file written over in place failed (it may hold
                   // only part of the new bytes)
    kSyncFolder    // the file is in place, but its name may not survive a power cut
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

  // The temporary file is opened for reading too, so that it can be copied in place.
  std::optional<WholeFileFailure> Create();
  // All of the bytes; after a failure the file is given up (Commit then reports it).
  std::optional<WholeFileFailure> Write(std::string_view bytes);
  // Syncs the temporary file, renames it to `name` as `replace` allows while it is still
  // held, closes it and syncs the folder. On a failure before the rename the temporary file is
  // gone.
  std::optional<WholeFileFailure> Commit(const std::string& name, Replace replace);
  // For a run of the command line whose outcome is this file: once the file begins to take
  // its name, a request to end the run no longer ends it (live_temporaries.h), so that the
  // run reports the file it made; a rename that fails lets a request that came meanwhile act.
  void SettleRunAtCommit() { settles_run_ = true; }
  // Gives the file up: the temporary file goes.
  void Discard();

  const std::string& temporary_name() const { return temporary_; }

 private:
  FileSystem& files_;
  std::string temporary_;
  int fd_ = -1;
  int live_slot_ = -1;
  std::optional<WholeFileFailure> failure_;
  bool settles_run_ = false;

  std::optional<WholeFileFailure> CopyInPlace(const std::string& name);
};

// Writes `bytes` over the regular file of `name` in place (emptied, written, synced): for a
// file that this run may write where no temporary file can be made beside it. A file that
// cannot be opened is left as it was (Step::kInPlaceOpen with its errno).
std::optional<WholeFileFailure> WriteInPlace(FileSystem& files, const std::string& name,
                                             std::string_view bytes);
// Whether a replacement whose temporary file could not be made (`create_failure`) may write
// the file of `name` over in place instead: the folder refused the new file, and the file is
// one this run may write, as its user could by hand.
bool InPlaceInstead(FileSystem& files, const WholeFileFailure& create_failure,
                    const std::string& name);

// The exact form of this program's temporary files: the prefix, a process number, "-", a
// count and the suffix; of the built-in copy's older ones (".copy-", the same numbers,
// ".tmp"); and of the archiver's (".trv" and six letters or digits).
bool IsTemporaryName(std::string_view name);
bool IsOldCopyTemporaryName(std::string_view name);
bool IsArchiverTemporaryName(std::string_view name);

// Removes what dead runs left in the folder: the temporary files of this kind that no live
// run holds, and, when the caller holds the folder lock (so that no other run converts), the
// older temporary files of the built-in copy and those of the archiver. Failures are passed
// over: what cannot be removed now is tried again by a later run.
void ClearDeadTemporaries(FileSystem& files, bool folder_held);
// The same for one hidden file's name, for a pass over the folder that serves more than this.
void ClearIfDead(FileSystem& files, const std::string& name, bool folder_held);

}  // namespace vellicor

#include "commands/new_file.h"

#include <algorithm>
#include <cerrno>

#include "commands/folder_file.h"

namespace vellicor {

std::optional<std::string> NewFile::Create() {
  // The archiver's and the built-in copy's files are cleared only while no run converts here.
  const bool folder_held = files_.LockFolder(false) == 0;
  ClearDeadTemporaries(files_, folder_held);
  if (folder_held) files_.UnlockFolder();
  if (auto failure = file_.Create()) return FailureText(*failure);
  return std::nullopt;
}

void NewFile::WriteBeyond(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
    if (used_ == kBufferSize) Flush();
  }
}

// A failure stays with the file, and Commit reports it.
void NewFile::Flush() {
  file_.Write(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

std::optional<std::string> NewFile::Commit(bool replace) {
  Flush();
  if (auto failure = file_.Commit(name_, replace ? Replace::kUnlessProtected : Replace::kNever)) {
    return FailureText(*failure);
  }
  return std::nullopt;
}

std::string NewFile::FailureText(const WholeFileFailure& failure) const {
  using Step = WholeFileFailure::Step;
  switch (failure.step) {
    case Step::kCreate:
      return "no temporary file can be made beside it: " +
             FileErrorText(failure.error_number, FileAction::kOpen);
    case Step::kProtected:
      return "write-protected; it is never replaced";
    case Step::kRename:
      // The temporary file went before it could take the name: nothing is wrong with the name.
      if (failure.error_number == ENOENT)
        return "its temporary file was removed by another program";
      return FileErrorText(failure.error_number, FileAction::kRename);
    case Step::kClose:
      return FileErrorText(failure.error_number, FileAction::kClose);
    case Step::kInPlace:
      return "written over in place, as its owner cannot be kept: " +
             FileErrorText(failure.error_number, FileAction::kWrite);
    case Step::kWrite:
    case Step::kSyncFolder:
      break;
  }
  return FileErrorText(failure.error_number, FileAction::kWrite);
}

}  // namespace vellicor

#include "commands/new_file.h"

#include <algorithm>
#include <cerrno>

#include "commands/folder_file.h"
#include "console/live_temporaries.h"

namespace vellicor {

std::optional<std::string> NewFile::Create(bool replace) {
  // The archiver's and the built-in copy's files are cleared only while no run converts here.
  const bool folder_held = files_.LockFolder(false) == 0;
  ClearDeadTemporaries(files_, folder_held);
  if (folder_held) files_.UnlockFolder();
  if (auto failure = file_.Create()) {
    if (replace && !InPlaceInstead(files_, *failure, name_)) {
      // The file is never replaced for what it is, whatever the folder allows: say that.
      if (files_.MayWrite(name_) == 0) {
        return FailureText(WholeFileFailure{WholeFileFailure::Step::kProtected, 0});
      }
    }
    if (!replace || !InPlaceInstead(files_, *failure, name_)) return FailureText(*failure);
    refused_ = failure;
  }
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
  const std::string_view bytes(buffer_.get(), used_);
  used_ = 0;
  if (!refused_) {
    file_.Write(bytes);
  } else if (too_large_ || bytes.size() > in_place_limit_ - held_.size()) {
    too_large_ = true;
    held_ = {};
  } else {
    held_.append(bytes);
  }
}

std::optional<std::string> NewFile::Commit(bool replace) {
  Flush();
  if (refused_) return CommitInPlace(replace);
  if (auto failure = file_.Commit(name_, replace ? Replace::kUnlessProtected : Replace::kNever)) {
    return FailureText(*failure);
  }
  return std::nullopt;
}

std::optional<std::string> NewFile::CommitInPlace(bool replace) {
  const std::string refused = FailureText(*refused_);
  if (!replace) return refused;
  if (too_large_) {
    return refused + ", and the new file is larger than the " +
           std::to_string(in_place_limit_ >> 20) + " MB held to write it over in place";
  }
  // Looked at again: the file may have changed since the run began.
  const int may_write = files_.MayWrite(name_);
  if (may_write == 0) return FailureText(WholeFileFailure{WholeFileFailure::Step::kProtected, 0});
  if (may_write < 0) return refused;
  if (settles_run_) SettleRun();
  const auto failure = WriteInPlace(files_, name_, held_);
  if (!failure) return std::nullopt;
  if (settles_run_) UnsettleRun();
  return FailureText(*failure);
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
    case Step::kInPlaceOpen:
      return "cannot be written over in place, as " + InPlaceReason() + ": " +
             FileErrorText(failure.error_number, FileAction::kOpen);
    case Step::kInPlace:
      return "written over in place, as " + InPlaceReason() +
             ", and it may hold only part of the new file: " +
             FileErrorText(failure.error_number, FileAction::kWrite);
    case Step::kWrite:
    case Step::kSyncFolder:
      break;
  }
  return FileErrorText(failure.error_number, FileAction::kWrite);
}

}  // namespace vellicor

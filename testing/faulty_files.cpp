/*
 * Counts calls per kind of operation and turns chosen ones into errors before they reach the
 * wrapped file system. The setters only fill faults_ and the write budget. An override asks Check
 * first, which counts the call and picks an errno; apart from Close, it then hands that errno back
 * negated without forwarding, so the real folder stays as it was. Writes that get past Check are
 * also held to the budget. Calls not overridden here, such as LockFolder, go through the base
 * class uncounted.
 */
#include "testing/faulty_files.h"

#include <algorithm>

namespace vellicor::testing {

// Faults add up and are not removed again. The number counts from construction, not from here:
// after three writes, nth = 4 hits the next write and nth = 2 hits none.
void FaultyFileSystem::FailCall(FileOp op, int nth, int error_number) {
  faults_.push_back({op, nth, error_number, false});
}

void FaultyFileSystem::FailCallsFrom(FileOp op, int nth, int error_number) {
  faults_.push_back({op, nth, error_number, true});
}

// The budget starts at this call: bytes written earlier are not charged, and a second call
// replaces what was left.
void FaultyFileSystem::FailWritesAfter(std::size_t bytes, int error_number) {
  write_budget_ = bytes;
  budget_error_ = error_number;
}

int FaultyFileSystem::Check(FileOp op) {
  int call = ++calls_[Index(op)];
  // The first match in the order added wins. With nth = 2, a single fault hits call 2 alone, an
  // onwards fault calls 2, 3, 4 and so on.
  for (const Fault& fault : faults_) {
    if (fault.op == op && (call == fault.nth || (fault.onwards && call > fault.nth)))
      return fault.error_number;
  }
  return 0;
}

int FaultyFileSystem::ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) {
  if (int error_number = Check(FileOp::kList)) return -error_number;
  return target().ListRegularFiles(listing);
}

int FaultyFileSystem::ListHiddenFiles(std::unique_ptr<DirectoryListing>& listing) {
  if (int error_number = Check(FileOp::kListHidden)) return -error_number;
  return target().ListHiddenFiles(listing);
}

int FaultyFileSystem::StatRegular(const std::string& name) {
  if (int error_number = Check(FileOp::kStat)) return -error_number;
  return target().StatRegular(name);
}

int FaultyFileSystem::StatRegularThroughLink(const std::string& name) {
  if (int error_number = Check(FileOp::kStat)) return -error_number;
  return target().StatRegularThroughLink(name);
}

int FaultyFileSystem::MayWrite(const std::string& name) {
  if (int error_number = Check(FileOp::kMayWrite)) return -error_number;
  return target().MayWrite(name);
}

// Shares the kStat count with StatRegular and StatRegularThroughLink, so the Nth kStat call is the
// Nth of all three together.
int FaultyFileSystem::HasEntry(const std::string& name) {
  if (int error_number = Check(FileOp::kStat)) return -error_number;
  return target().HasEntry(name);
}

int FaultyFileSystem::Open(const std::string& name, int flags, mode_t mode) {
  if (int error_number = Check(FileOp::kOpen)) return -error_number;
  return target().Open(name, flags, mode);
}

std::size_t FaultyFileSystem::Budgeted(std::size_t size) const {
  return write_budget_ ? std::min(size, *write_budget_) : size;
}

// Charges what the target took, which can be less than was asked; a negative result costs nothing.
void FaultyFileSystem::Spend(ssize_t written) {
  if (write_budget_ && written > 0) *write_budget_ -= static_cast<std::size_t>(written);
}

ssize_t FaultyFileSystem::Write(int fd, const void* data, std::size_t size) {
  if (int error_number = Check(FileOp::kWrite)) return -error_number;
  // Only a budget already at 0 gives the error. With 10 bytes left, writes of 6, 6 and 6 return 6,
  // then a short 4, then -budget_error_.
  if (write_budget_ && *write_budget_ == 0) return -budget_error_;
  const ssize_t written = target().Write(fd, data, Budgeted(size));
  Spend(written);
  return written;
}

// Bytes written over the file's own take no room on a full disk: only those beyond its end
// spend the budget.
ssize_t FaultyFileSystem::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  if (int error_number = Check(FileOp::kWrite)) return -error_number;
  if (!write_budget_) return target().WriteAt(fd, data, size, offset);
  // Asks the target directly, so this lookup is not counted as a kSize call and cannot hit a kSize
  // fault.
  const off_t end = target().Size(fd);
  // The part that lands on bytes the file already has. In a 100-byte file, 30 bytes at offset 90
  // give inside = 10; an offset at or past the end gives 0.
  const std::size_t inside =
      end > offset ? std::min(size, static_cast<std::size_t>(end - offset)) : std::size_t{0};
  if (inside == 0 && *write_budget_ == 0) return -budget_error_;
  // The inside part goes out whole and only the rest is capped: with inside = 10, 20 bytes beyond
  // and a budget of 5, 15 bytes are written and 5 charged.
  const ssize_t written = target().WriteAt(fd, data, inside + Budgeted(size - inside), offset);
  if (written > static_cast<ssize_t>(inside)) Spend(written - static_cast<ssize_t>(inside));
  return written;
}

ssize_t FaultyFileSystem::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  if (int error_number = Check(FileOp::kRead)) return -error_number;
  return target().ReadAt(fd, data, size, offset);
}

off_t FaultyFileSystem::Size(int fd) {
  if (int error_number = Check(FileOp::kSize)) return -error_number;
  return target().Size(fd);
}

int FaultyFileSystem::Truncate(int fd, off_t length) {
  if (int error_number = Check(FileOp::kTruncate)) return -error_number;
  return target().Truncate(fd, length);
}

int FaultyFileSystem::Close(int fd) {
  // Like the real call, a failing close still releases the descriptor.
  int error_number = Check(FileOp::kClose);
  int result = target().Close(fd);
  // An injected errno hides the target's own result.
  return error_number != 0 ? -error_number : result;
}

int FaultyFileSystem::Sync(int fd) {
  if (int error_number = Check(FileOp::kSync)) return -error_number;
  return target().Sync(fd);
}

int FaultyFileSystem::HoldOpenFile(int fd) {
  if (int error_number = Check(FileOp::kHold)) return -error_number;
  return target().HoldOpenFile(fd);
}

int FaultyFileSystem::RemoveUnheld(const std::string& name) {
  if (int error_number = Check(FileOp::kRemoveUnheld)) return -error_number;
  return target().RemoveUnheld(name);
}

int FaultyFileSystem::KeepOwnerAndMode(int fd, const std::string& name) {
  if (int error_number = Check(FileOp::kKeepOwner)) return -error_number;
  return target().KeepOwnerAndMode(fd, name);
}

int FaultyFileSystem::RenameHeld(int fd, const std::string& from, const std::string& to,
                                 bool replace) {
  if (int error_number = Check(FileOp::kRename)) return -error_number;
  return target().RenameHeld(fd, from, to, replace);
}

int FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (int error_number = Check(FileOp::kRename)) return -error_number;
  return target().RenameNoReplace(from, to);
}

int FaultyFileSystem::RenameReplace(const std::string& from, const std::string& to) {
  if (int error_number = Check(FileOp::kRename)) return -error_number;
  return target().RenameReplace(from, to);
}

int FaultyFileSystem::Unlink(const std::string& name) {
  if (int error_number = Check(FileOp::kUnlink)) return -error_number;
  return target().Unlink(name);
}

// Counted apart from Sync, so a fault on kSync leaves folder syncs alone.
int FaultyFileSystem::SyncFolder() {
  if (int error_number = Check(FileOp::kSyncFolder)) return -error_number;
  return target().SyncFolder();
}

}  // namespace vellicor::testing

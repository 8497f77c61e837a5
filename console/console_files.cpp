#include <fcntl.h>

#include <cerrno>

#include "console/ascii_case.h"
#include "console/command.h"
#include "console/console.h"
#include "console/key_prompt.h"
#include "console/keys.h"
#include "console/run_end.h"
#include "console/termination_hold.h"
#include "console/whole_file.h"

namespace vellicor {

namespace {

constexpr std::string_view kWaitingLine =
    " waiting for another run in this folder to finish converting";

int StatFile(FileSystem& files, const std::string& name, Links links) {
  return links == Links::kFollowed ? files.StatRegularThroughLink(name) : files.StatRegular(name);
}

// The answers of a lookup that mean "no such file" rather than a failure.
bool MeansNoFile(int error_number) {
  // A link that leads round in a circle leads to no file either.
  return error_number == ENOENT || error_number == ENOTDIR || error_number == ENAMETOOLONG ||
         error_number == EINVAL || error_number == ELOOP;
}

}  // namespace

std::string Console::FindFirst(std::string_view pattern, SourcePlace where) {
  search_.reset();
  search_pattern_ = pattern;
  unshown_matches_ = 0;
  std::unique_ptr<DirectoryListing> listing;
  clearing_search_ = clearing_owed_;
  int result = clearing_search_ ? files_.ListAllFiles(listing) : files_.ListRegularFiles(listing);
  if (result < 0) ThrowErrno(-result, FileAction::kSearch, where);
  search_ = std::move(listing);
  return NextMatch(where);
}

std::string Console::FindNext(SourcePlace where) {
  if (!search_) throw RunError(ErrorCode::kIllegalFunctionCall, where);
  return NextMatch(where);
}

std::string Console::NextMatch(SourcePlace where) {
  std::string name;
  for (;;) {
    const int result = search_->Next(name);
    if (result <= 0) {
      // The empty text ends the search, and so does a failure.
      search_.reset();
      const bool cleared = result == 0 && clearing_search_;
      if (cleared) clearing_owed_ = false;
      clearing_search_ = false;
      if (result < 0) {
        left_found_.clear();
        ThrowErrno(-result, FileAction::kSearch, where);
      }
      if (cleared) DeleteLeftFiles(where);
      return std::string();
    }
    if (result == DirectoryListing::kHidden) {
      ClearIfDead(files_, name, true);
      continue;
    }
    if (clearing_search_ && is_left_ && result != DirectoryListing::kUnshowable && is_left_(name)) {
      left_found_.push_back(name);
      continue;
    }
    if (!WildcardMatch(search_pattern_, name)) continue;
    if (result == DirectoryListing::kUnshowable) {
      ++unshown_matches_;
      continue;
    }
    return name;
  }
}

void Console::DeleteLeftFiles(SourcePlace where) {
  if (left_found_.empty()) return;
  const std::vector<std::string> left = std::move(left_found_);
  left_found_.clear();
  for (const std::string& name : left) {
    try {
      DeleteFile(name, where);
    } catch (const RunError&) {
      // One that cannot go now (write-protected, say) stays for a later run, and keeps
      // neither the others nor this run.
    }
  }
  SyncFolder(where);
}

std::string Console::FindExact(std::string_view name, Links links, SourcePlace where) {
  std::string exact(name);
  int result = StatFile(files_, exact, links);
  if (result >= 0) return exact;
  if (MeansNoFile(-result)) return std::string();
  ThrowErrno(-result, FileAction::kSearch, where);
}

bool Console::IsNameTaken(std::string_view name, SourcePlace where) {
  const int result = files_.HasEntry(std::string(name));
  if (result < 0) ThrowErrno(-result, FileAction::kSearch, where);
  return result > 0;
}

void Console::RenameFile(const std::string& from, const std::string& to, Links links,
                         SourcePlace where) {
  if (!IsHostFileName(from) || !IsHostFileName(to)) throw RunError(ErrorCode::kBadFileName, where);
  if (channels_.IsFileOpen(from) || channels_.IsFileOpen(to)) {
    throw RunError(ErrorCode::kFileAlreadyOpen, where);
  }
  // Only a regular file (or a link to one, where allowed) is renamed; anything else under
  // the old name counts as missing. The rename moves the name itself, never a link's target.
  int result = StatFile(files_, from, links);
  if (result < 0) ThrowErrno(MeansNoFile(-result) ? ENOENT : -result, FileAction::kRename, where);
  result = files_.RenameNoReplace(from, to);
  if (result < 0) ThrowErrno(-result, FileAction::kRename, where);
}

void Console::ReplaceFile(const std::string& from, const std::string& to, SourcePlace where) {
  if (!IsHostFileName(from) || !IsHostFileName(to)) throw RunError(ErrorCode::kBadFileName, where);
  if (channels_.IsFileOpen(from) || channels_.IsFileOpen(to)) {
    throw RunError(ErrorCode::kFileAlreadyOpen, where);
  }
  int result = files_.StatRegular(to);
  if (result < 0) ThrowErrno(MeansNoFile(-result) ? ENOENT : -result, FileAction::kRename, where);
  if (result == FileSystem::kReadOnlyFile) throw RunError(ErrorCode::kPathFileAccessError, where);
  result = files_.StatRegular(from);
  if (result < 0) ThrowErrno(MeansNoFile(-result) ? ENOENT : -result, FileAction::kRename, where);
  result = files_.RenameReplace(from, to);
  if (result < 0) ThrowErrno(-result, FileAction::kRename, where);
}

void Console::DeleteFile(const std::string& name, SourcePlace where) {
  if (!IsHostFileName(name)) throw RunError(ErrorCode::kBadFileName, where);
  if (channels_.IsFileOpen(name)) throw RunError(ErrorCode::kFileAlreadyOpen, where);
  int result = files_.StatRegular(name);
  if (result < 0) ThrowErrno(MeansNoFile(-result) ? ENOENT : -result, FileAction::kDelete, where);
  // The directory alone would let a write-protected file go; the user protected it.
  if (result == FileSystem::kReadOnlyFile) throw RunError(ErrorCode::kPathFileAccessError, where);
  result = files_.Unlink(name);
  if (result < 0) ThrowErrno(-result, FileAction::kDelete, where);
}

void Console::SyncFolder(SourcePlace where) {
  const int result = files_.SyncFolder();
  if (result < 0) ThrowErrno(-result, FileAction::kWrite, where);
}

FolderLock Console::LockFolder(SourcePlace where) {
  if (folder_locks_ == 0) {
    int result = files_.LockFolder(false);
    if (result == -EWOULDBLOCK) result = WaitForFolder(where);
    folder_locked_ = result == 0;
    // With the folder to itself, the run clears what dead runs left there: in the next
    // search, which reads the folder anyway, or at the latest when it lets the folder go.
    clearing_owed_ = folder_locked_;
  }
  ++folder_locks_;
  return FolderLock(*this);
}

// Another run converts in this folder, which takes seconds, or longer when that run is
// stopped. The line on the bottom row says why nothing happens; Esc then y ends this run
// without touching the names the other run uses, and a terminating signal ends it too.
int Console::WaitForFolder(SourcePlace where) {
  const Screen before = screen_;
  const auto end_run = [&] {
    AtPlace(where, [&] { channels_.CloseAll(); });
    throw RunEnd{RunEnd::Kind::kEnd, 0};
  };
  for (;;) {
    ShowWaitingLine();
    const int ready = files_.BeginFolderWait();
    if (ready < 0) {
      // Where the wait cannot be watched, only a signal ends it.
      Present();
      const std::optional<int> waited =
          terminal_.BlockingCall([this] { return files_.LockFolder(true); });
      if (!waited) end_run();
      screen_ = before;
      return *waited;
    }
    terminal_.Present(screen_, CursorShape::kHidden);
    const std::optional<std::string> key = terminal_.ReadKeyUntilReady(ready);
    files_.EndFolderWait();
    if (!key) end_run();
    if (key->empty()) {
      const int result = files_.LockFolder(false);
      if (result == -EWOULDBLOCK) continue;
      screen_ = before;
      return result;
    }
    if (static_cast<unsigned char>(key->back()) != kEscKey) continue;
    // The folder is not kept from the other runs while the user answers, and the question
    // shows over the screen as it is at every other key wait.
    files_.UnlockFolder();
    screen_ = before;
    if (ExitConfirmed(*this, where)) {
      ClearScreen();
      EndProgram(where);
    }
  }
}

void Console::ShowWaitingLine() {
  screen_.SetCursor(kRows, 1);
  ConsoleText(kWaitingLine);
  WriteBlanks(kColumns - 1 - static_cast<int>(kWaitingLine.size()));
}

void Console::UnlockFolder() {
  if (--folder_locks_ > 0 || !folder_locked_) return;
  if (clearing_owed_) ClearDeadTemporaries(files_, true);
  clearing_owed_ = false;
  files_.UnlockFolder();
  folder_locked_ = false;
}

FolderLock::~FolderLock() {
  if (console_ != nullptr) console_->UnlockFolder();
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (console_ != nullptr) console_->UnlockFolder();
    console_ = std::exchange(other.console_, nullptr);
  }
  return *this;
}

bool Console::WriteWholeFile(const std::string& name, std::string_view bytes, bool replace,
                             SourcePlace where) {
  if (!IsHostFileName(name)) throw RunError(ErrorCode::kBadFileName, where);
  if (channels_.IsFileOpen(name)) throw RunError(ErrorCode::kFileAlreadyOpen, where);
  // The temporary file is gone before a request to end the run takes effect.
  TerminationHold hold;
  WholeFile file(files_);
  std::optional<WholeFileFailure> failure = file.Create();
  using Step = WholeFileFailure::Step;
  if (failure && replace && InPlaceInstead(files_, *failure, name)) {
    // The user may write the file but not the folder: as by hand, the file is written over.
    failure = WriteInPlace(files_, name, bytes);
    if (!failure) return true;
  } else {
    if (!failure) failure = file.Write(bytes);
    if (!failure)
      failure = file.Commit(name, replace ? Replace::kUnlessProtected : Replace::kNever);
    if (!failure) return true;
    if (!replace && failure->step == Step::kRename && failure->error_number == EEXIST) return false;
  }
  if (failure->step == Step::kProtected) throw RunError(ErrorCode::kPathFileAccessError, where);
  ThrowErrno(failure->error_number,
             failure->step == Step::kCreate ? FileAction::kOpen : FileAction::kWrite, where);
}

void Console::OpenForOutput(int channel, const std::string& name, SourcePlace where) {
  AtPlace(where, [&] { channels_.OpenForOutput(channel, name); });
}

void Console::OpenForAppend(int channel, const std::string& name, SourcePlace where) {
  AtPlace(where, [&] { channels_.OpenForAppend(channel, name); });
}

void Console::WriteLine(int channel, std::string_view text, SourcePlace where) {
  if (channels_.IsConsole(channel)) {
    ConsoleText(text);
    ConsoleText("\r\n");
    return;
  }
  AtPlace(where, [&] { channels_.WriteLine(channel, text); });
}

void Console::CloseFile(int channel, SourcePlace where) {
  AtPlace(where, [&] { channels_.Close(channel); });
}

void Console::CloseAll(SourcePlace where) {
  AtPlace(where, [&] { channels_.CloseAll(); });
}

int Console::RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                        bool discard_output, SourcePlace where) {
  int exit_status = kNoExitStatus;
  if (EqualsIgnoringCase(program, kCopyCommand) && arguments.size() == 2) {
    AtPlace(where, [&] { CopyFile(files_, arguments[0], arguments[1]); });
  } else {
    Present();
    AtPlace(where, [&] {
      exit_status =
          RunProgram(files_, program, arguments, discard_output,
                     [this](const std::function<bool()>& ended) { terminal_.AwaitProgram(ended); });
    });
    terminal_.TakeBack();
  }
  if (screen_.CursorRow() == kRows) screen_.WriterLineEnd(attribute_);
  return exit_status;
}

int Console::RunInstalledCommand(const std::string& path, const std::vector<std::string>& arguments,
                                 bool discard_output, SourcePlace where) {
  int exit_status = kNoExitStatus;
  Present();
  AtPlace(where, [&] {
    exit_status = RunInstalledProgram(
        files_, path, arguments, discard_output,
        [this](const std::function<bool()>& ended) { terminal_.AwaitProgram(ended); });
  });
  terminal_.TakeBack();
  if (screen_.CursorRow() == kRows) screen_.WriterLineEnd(attribute_);
  return exit_status;
}

}  // namespace vellicor

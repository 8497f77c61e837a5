#include "console/channels.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

#include "console/ascii_case.h"
#include "console/run_error.h"
#include "console/termination_hold.h"
#include "console/whole_file.h"

namespace vellicor {

namespace {

constexpr off_t kMarkSearchLength = 128;
constexpr mode_t kNewFileMode = 0666;
// Room for a long record, so that it is gathered without moving.
constexpr std::size_t kRecordSize = 4096;

bool IsConsoleName(std::string_view name) { return EqualsIgnoringCase(name, kConsoleDevice); }

bool InRange(int channel) { return channel >= 1 && channel <= kMaxChannel; }

// A file that nobody may write is left as it is, for whoever runs the program: the system
// would let the superuser write it, but its owner protected it, as a delete also respects.
// A name that holds no file is for the open to create or refuse.
void RefuseReadOnly(FileSystem& files, const std::string& name) {
  const int found = files.StatRegular(name);
  if (found == FileSystem::kReadOnlyFile) throw RunError(ErrorCode::kPathFileAccessError);
  if (found < 0 && found != -ENOENT && found != -ENOTDIR) ThrowErrno(-found, FileAction::kOpen);
}

}  // namespace

struct Channels::Channel {
  bool console = false;
  std::string name;
  int fd = -1;
  // Where this channel's own bytes begin, and how many of them reached the file: a failed
  // write-out takes them back, so a record reaches the file whole or not at all, but only
  // while they are still the file's last bytes (no other run has appended since).
  off_t start = 0;
  std::size_t written = 0;
  // An output file keeps its old content until the write-out.
  bool emptied = true;
  // An end-of-file mark that the record is written over, with what stood from it to the end
  // when the file was opened: the file keeps them until the record is there, and gets them
  // back when it cannot be.
  std::optional<off_t> mark;
  std::string from_mark;
  off_t size_at_open = 0;
  std::string buffer;
  // What the file's last line lacks of its line end, written before the first line.
  std::string_view owed_line_end;
  std::optional<TerminationHold> hold;  // file channels only
};

Channels::Channels(FileSystem& files) : files_(files) {}

Channels::~Channels() {
  // The run closes its channels on every way out; what is left here is only released.
  for (auto& ch : channels_) {
    if (ch && ch->fd >= 0) files_.Close(ch->fd);
  }
}

Channels::Channel* Channels::Find(int channel) const {
  if (!InRange(channel)) return nullptr;
  return channels_[static_cast<std::size_t>(channel)].get();
}

bool Channels::IsOpen(int channel) const { return Find(channel) != nullptr; }

bool Channels::IsConsole(int channel) const {
  const Channel* ch = Find(channel);
  return ch != nullptr && ch->console;
}

bool Channels::IsFileOpen(const std::string& name) const {
  return std::any_of(channels_.begin(), channels_.end(),
                     [&](const auto& ch) { return ch && !ch->console && ch->name == name; });
}

Channels::Channel& Channels::OpenFile(int channel, const std::string& name) {
  if (!InRange(channel) || name.empty()) throw RunError(ErrorCode::kBadFileNameOrNumber);
  if (IsOpen(channel)) throw RunError(ErrorCode::kFileAlreadyOpen);
  auto ch = std::make_unique<Channel>();
  if (IsConsoleName(name)) {
    ch->console = true;
  } else {
    if (!IsHostFileName(name)) throw RunError(ErrorCode::kBadFileName);
    if (IsFileOpen(name)) throw RunError(ErrorCode::kFileAlreadyOpen);
    RefuseReadOnly(files_, name);
    ch->name = name;
    ch->buffer.reserve(kRecordSize);
    ch->hold.emplace();
  }
  auto& slot = channels_[static_cast<std::size_t>(channel)];
  slot = std::move(ch);
  return *slot;
}

void Channels::OpenForOutput(int channel, const std::string& name) {
  Channel& ch = OpenFile(channel, name);
  if (ch.console) return;
  // No O_TRUNC: the old content goes only at the write-out.
  int fd = files_.Open(name, O_WRONLY | O_CREAT | O_APPEND, kNewFileMode);
  if (fd < 0) {
    channels_[static_cast<std::size_t>(channel)].reset();
    ThrowErrno(-fd, FileAction::kOpen);
  }
  ch.fd = fd;
  ch.start = 0;
  ch.emptied = false;
}

void Channels::OpenForAppend(int channel, const std::string& name) {
  Channel& ch = OpenFile(channel, name);
  if (ch.console) return;
  auto fail = [&](int error_number) {
    if (ch.fd >= 0) files_.Close(ch.fd);
    channels_[static_cast<std::size_t>(channel)].reset();
    ThrowErrno(error_number, FileAction::kOpen);
  };
  int fd = files_.Open(name, O_RDWR | O_CREAT | O_APPEND, kNewFileMode);
  if (fd < 0) fail(-fd);
  ch.fd = fd;
  off_t size = files_.Size(fd);
  if (size < 0) fail(static_cast<int>(-size));
  off_t tail_start = std::max<off_t>(0, size - kMarkSearchLength);
  char tail[kMarkSearchLength];
  std::size_t tail_length = static_cast<std::size_t>(size - tail_start);
  std::size_t got = 0;
  while (got < tail_length) {
    ssize_t n = files_.ReadAt(fd, tail + got, tail_length - got, tail_start + off_t(got));
    if (n < 0) fail(static_cast<int>(-n));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ch.start = size;
  ch.size_at_open = size;
  // Only a mark behind the last line end counts: a line may hold a typed 26 as text, and
  // taking that for the end would cut the lines after it away.
  char* last_line = tail;
  for (char* p = tail + got; p != tail; --p) {
    if (p[-1] == '\r' || p[-1] == '\n') {
      last_line = p;
      break;
    }
  }
  const char* mark = std::find(last_line, tail + got, kEndOfFileMark);
  if (mark != tail + got) {
    // Dropped only at the write-out, by the record written over it: a run that ends before
    // leaves the file as it was.
    ch.mark = tail_start + (mark - tail);
    ch.from_mark.assign(mark, static_cast<std::size_t>(tail + got - mark));
    ch.start = *ch.mark;
  }
  // A last line without its line end (another editor's) would have the record glued to it.
  char last = '\n';
  if (const off_t at = ch.start - 1 - tail_start; at >= 0 && at < static_cast<off_t>(got)) {
    last = tail[at];
  } else if (ch.start > 0) {
    const ssize_t n = files_.ReadAt(fd, &last, 1, ch.start - 1);
    if (n < 0) fail(static_cast<int>(-n));
  }
  if (last == '\r') {
    ch.owed_line_end = "\n";
  } else if (last != '\n') {
    ch.owed_line_end = "\r\n";
  }
}

void Channels::Write(int channel, std::string_view bytes) {
  Channel* ch = Find(channel);
  if (ch == nullptr) throw RunError(ErrorCode::kBadFileNameOrNumber);
  // The console device is written by the console itself; it has no buffer here.
  if (ch->console) return;
  if (!ch->owed_line_end.empty()) ch->buffer.append(std::exchange(ch->owed_line_end, {}));
  ch->buffer.append(bytes);
}

void Channels::WriteLine(int channel, std::string_view text) {
  Write(channel, text);
  Write(channel, "\r\n");
}

void Channels::WriteOut(int channel, Channel& ch) {
  if (!ch.emptied) {
    int result = files_.Truncate(ch.fd, 0);
    if (result < 0) FailAndCutBack(channel, -result);
    ch.emptied = true;
  }
  if (ch.mark) {
    // Over the mark only while the file ends as it did at the open; after another run's
    // record the mark is no longer the end, and this record goes behind it.
    const off_t size = files_.Size(ch.fd);
    if (size < 0) FailAndCutBack(channel, static_cast<int>(-size), FileAction::kOpen);
    if (size != ch.size_at_open) ch.mark.reset();
  }
  if (ch.mark) {
    const int wrote = WriteAllAt(files_, ch.fd, ch.buffer, *ch.mark, &ch.written);
    if (wrote < 0) FailAndCutBack(channel, -wrote);
    // What stood behind the mark goes only now that the record is there.
    const off_t end = *ch.mark + static_cast<off_t>(ch.written);
    if (end < ch.size_at_open) {
      if (const int result = files_.Truncate(ch.fd, end); result < 0) {
        FailAndCutBack(channel, -result);
      }
    }
  } else {
    // Where this record begins: another run may have appended since the open. Its size is
    // part of taking the file up, as at the open.
    const off_t size = files_.Size(ch.fd);
    if (size < 0) FailAndCutBack(channel, static_cast<int>(-size), FileAction::kOpen);
    ch.start = size;
    if (const int wrote = WriteAll(files_, ch.fd, ch.buffer, &ch.written); wrote < 0) {
      FailAndCutBack(channel, -wrote);
    }
  }
  ch.buffer.clear();
  int result = files_.Sync(ch.fd);
  if (result < 0) FailAndCutBack(channel, -result);
}

void Channels::CutBack(Channel& ch, int fd) {
  const off_t size = files_.Size(fd);
  if (size < 0) return;
  const off_t end = ch.start + static_cast<off_t>(ch.written);
  if (ch.mark) {
    // The bytes written over the mark, and what stood behind it, are given back.
    if (size != std::max(end, ch.size_at_open) && size != end) return;
    std::size_t restored = 0;
    if (WriteAllAt(files_, fd, ch.from_mark, *ch.mark, &restored) == 0) {
      files_.Truncate(fd, ch.size_at_open);
    }
    return;
  }
  // Another run's record behind this one's bytes would go with them: they stay then.
  if (size == end) files_.Truncate(fd, ch.start);
}

void Channels::FailAndCutBack(int channel, int error_number, FileAction action) {
  auto& slot = channels_[static_cast<std::size_t>(channel)];
  Channel& ch = *slot;
  int fd = ch.fd;
  if (fd < 0 && ch.emptied) {
    // Closing failed after the descriptor was released: the file is taken up once more.
    fd = files_.Open(ch.name, O_WRONLY, 0);
  }
  if (fd >= 0) {
    // An output file not yet emptied holds nothing of this channel.
    if (ch.emptied) CutBack(ch, fd);
    files_.Close(fd);
  }
  slot.reset();
  ThrowErrno(error_number, action);
}

void Channels::Close(int channel) {
  Channel* ch = Find(channel);
  if (ch == nullptr) return;
  if (!ch->console) {
    WriteOut(channel, *ch);
    int result = files_.Close(ch->fd);
    ch->fd = -1;
    if (result < 0) FailAndCutBack(channel, -result);
  }
  channels_[static_cast<std::size_t>(channel)].reset();
}

void Channels::CloseAll() {
  std::exception_ptr first;
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    try {
      Close(channel);
    } catch (const RunError&) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace vellicor

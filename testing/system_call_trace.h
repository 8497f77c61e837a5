#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vellicor::testing {

// The calls that put files on the disk: opening, writing, syncing, renaming, deleting and
// closing.
inline constexpr const char* kFileCalls =
    "openat,open,write,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,close";

// The strace command that runs a program with the `calls` traced into `trace_path`, in every
// process it starts, the written bytes shown in full.
std::vector<std::string> TracingCommand(const std::string& trace_path,
                                        const std::string& calls = kFileCalls);

// One traced call: "write", its arguments as strace shows them ("3, \"t>T\\r\\n\"..., 10") and
// its result ("10", "0", "-1 ENOSPC (No space left on device)").
struct SystemCall {
  std::string name;
  std::string arguments;
  std::string result;

  // The argument before the first comma as a number (a descriptor), or -1.
  int Descriptor() const;
  // Whether a quoted argument holds `text`.
  bool Names(const std::string& text) const { return arguments.find(text) != std::string::npos; }
};

// The calls in the order of the trace, their process ids taken off.
std::vector<SystemCall> ReadSystemCalls(const std::string& trace_path);

// Where the first call from `from` on that `matches` stands in the trace; trace.size() when
// there is none.
std::size_t FindCall(const std::vector<SystemCall>& trace, std::size_t from,
                     const std::function<bool(const SystemCall&)>& matches);

// Where the first fsync of a folder (a descriptor last opened as a directory) from `from` on
// stands in the trace; trace.size() when there is none.
std::size_t FindFolderSync(const std::vector<SystemCall>& trace, std::size_t from);

}  // namespace vellicor::testing

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vellicor::bench {

// A program on a pseudo-terminal of 80x25, started in a folder, whose output goes through a
// terminal emulator: the bench sees the screen as a person would and counts every byte that
// the program sends to its terminal.
class PtySession {
 public:
  PtySession(const std::string& program, const std::string& directory);
  // Any command, started with these arguments (no shell unless it is one).
  PtySession(const std::vector<std::string>& argv, const std::string& directory);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  std::size_t bytes_received() const { return bytes_; }

  // Sends the bytes as typed keys.
  void Type(std::string_view keys);
  // Reads the program's output until `done` holds; false when `timeout` passes first or the
  // program ends.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Reads the program's output until none has come for `quiet`.
  void Settle(std::chrono::milliseconds quiet);
  // Waits until the text stands anywhere on the screen and the output has settled; throws
  // when it does not come within a few seconds.
  void Expect(std::string_view text);

  std::string Row(int row) const;  // rows 1 to 25, as UTF-8
  bool Shows(std::string_view text) const;
  int CursorRow() const;
  int CursorColumn() const;

  // Waits for the program to end and gives its exit status; -1 when it was killed.
  int WaitForExit(std::chrono::milliseconds timeout);

 private:
  // Takes what output there is within `timeout`; false when none came.
  bool ReadOnce(std::chrono::milliseconds timeout);

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;   // the terminal is closed
  bool reaped_ = false;  // the program has been waited for
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace vellicor::bench

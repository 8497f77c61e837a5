#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vellicor::e2e {

// A program run to its end: exit status as waitpid gives it, and its standard output and
// standard error.
struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program directly (no shell) with the given environment; standard input from
// `stdin_path`, or from a pipe that is closed at once when it is empty.
Finished RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& stdin_path = "");

// Whether a tmux program can be found on PATH.
bool TmuxAvailable();

// A tmux server of its own (private socket directory) with one detached 80x25 pane running
// a plain shell in `dir`. Typing goes through send-keys, the screen comes from capture-pane.
class TmuxPane {
 public:
  TmuxPane(const std::string& dir, const std::string& socket_dir);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // tmux with these arguments against this server; its standard output.
  std::string Tmux(const std::vector<std::string>& args) const;
  // Types the text literally.
  void Type(const std::string& text) const;
  // Presses keys by tmux's names: "Enter", "Escape", "C-c", "y".
  void Press(const std::string& key) const;

  // The pane's 25 rows, trailing blanks removed.
  std::vector<std::string> Screen() const;
  // 1-based row and column of the pane's cursor.
  std::pair<int, int> Cursor() const;
  // Polls the screen until `ready` holds or the time is up; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;
  // Waits until some row holds `text`.
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;

  // The path of the pane's terminal device.
  std::string Tty() const;
  // The size the pane's terminal has now, as columns and rows (tmux sets it a while after it
  // has taken a resize); {-1, -1} when it cannot be read.
  std::pair<int, int> TerminalSize() const;

  // The shell's prompt, trailing blanks removed ("$" or "#").
  const std::string& prompt() const { return prompt_; }

  // The screen as text, for failure messages.
  std::string Dump() const;

 private:
  std::vector<std::string> env_;
  std::string socket_;
  std::string prompt_;
};

// Polls for a file until it exists or the time is up.
bool WaitForFile(const std::string& path,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace vellicor::e2e

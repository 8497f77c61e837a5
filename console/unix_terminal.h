#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_queue.h"
#include "console/presenter.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace vellicor {

// Signals of the program on a terminal. A terminating signal (hang-up, SIGTERM, and SIGINT
// or SIGQUIT sent from outside), a window size change, a stop or a continue only wakes the
// key wait, which handles it; a second terminating signal ends the process at once. A fatal
// fault first puts the terminal back as it was found and then takes its usual course.
// SIGPIPE and SIGXFSZ are ignored, so that such writes fail with an error instead.
void InstallSignalHandlers();
// The terminating signal that arrived, or 0. A terminal that went away without one counts
// as a hang-up.
int TerminatingSignal();
// Ends the process by `signal` with its default action, so that the exit status shows it.
[[noreturn]] void RaiseWithDefaultAction(int signal);

// Why the program cannot take this terminal, or nullptr when it can: the keyboard and the
// screen must be one terminal, one that can place the cursor (TERM=dumb cannot; an unset TERM
// is taken as a terminal that can), the controlling terminal of the program's session, and the
// program in its foreground. A job started in the background is stopped until the shell
// brings it there; one that no shell can bring there is refused.
const char* UnfitTerminalReason(int keyboard_fd, int screen_fd);

// Writes the line on standard error and, when that is not a terminal (nohup's file), also
// on the terminal, so that the user who started the program reads it.
void SayOnTerminal(const std::string& line);

// How to draw for the terminal of this process: UTF-8 when the locale's character set is
// UTF-8, the Linux console's forms when TERM names it. Leaves LC_CTYPE as "C".
PresenterOptions TerminalOptionsFromEnvironment();

// The real terminal: raw keyboard, the screen model drawn by difference, keys decoded, the
// window's size followed. Gives the terminal back as it found it (modes, cursor, colours).
class UnixTerminal : public Terminal {
 public:
  // Takes over the terminal: raw mode, cursor hidden, window cleared. Throws
  // std::system_error when the terminal's modes cannot be read or set.
  UnixTerminal(int keyboard_fd, int screen_fd, PresenterOptions options);
  ~UnixTerminal() override;
  UnixTerminal(const UnixTerminal&) = delete;
  UnixTerminal& operator=(const UnixTerminal&) = delete;

  void Present(const Screen& screen, CursorShape cursor) override;
  void DiscardKeys() override;
  std::optional<std::string> ReadKey(bool wait) override;
  std::optional<std::string> ReadKeyUntilReady(int ready) override;
  void Bell() override;
  bool IsInteractive() const override { return interactive_; }
  void Pause() override;
  std::optional<int> BlockingCall(const std::function<int()>& call) override;
  void AwaitProgram(const std::function<bool()>& ended) override;
  void TakeBack() override;

  // Gives the terminal back: the cursor where the model's cursor is, shown in the terminal's
  // own shape, colours reset, the modes of the start. The last screen stays; a window too
  // small for it gets its lines as plain text instead of the notice. Idempotent.
  void Restore();

 private:
  void EnterRawMode();
  void LeaveRawMode();
  void Write(const std::string& bytes);
  void FollowWindowSize();
  // The keyboard or the screen is gone: the run ends as after a hang-up.
  void LoseTerminal();
  void HandleSignals();
  // Gives the terminal back and stops the program, where a stop can be continued; `by_key`:
  // the suspend key was read, and the job is stopped with it.
  void Suspend(bool by_key);
  void TakeKeys(const std::vector<DecodedKey>& keys);
  void Ring();
  bool KeyboardWaits();
  enum class Read { kKey, kSuspendKey, kNothing };
  Read ReadByte();
  // Takes the result of a read of one byte: a key's byte, the suspend key or nothing.
  Read TakeRead(ssize_t n, char byte, int error);
  void ReadAvailable(bool stopping = false);
  struct Waited {
    bool byte = false;   // a byte of the keyboard was read
    bool other = false;  // the other descriptor can be read
  };
  Waited WaitForInput(bool block, int other = -1);
  Waited ReadWaiting();
  class KeysUnread;

  int keyboard_;
  int screen_;
  bool interactive_;
  termios saved_{};
  bool raw_ = false;
  // A program runs or a call blocks: the terminal's suspend key stands in for the program's.
  bool keys_unread_ = false;
  // Counts the times the terminal was taken again after a stop.
  int takings_ = 0;
  bool restored_ = false;
  Presenter presenter_;
  KeyDecoder decoder_;
  KeyQueue keys_;
  Screen last_screen_;
  CursorShape last_cursor_ = CursorShape::kHidden;
  bool presented_ = false;
  bool keyboard_gone_ = false;
  bool screen_gone_ = false;
};

}  // namespace vellicor

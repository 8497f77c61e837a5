#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/screen.h"

namespace vellicor {

enum class CursorShape { kHidden, kUnderline, kBlock };

// What the console needs of a terminal. The real one draws the model on a Unix terminal;
// the in-memory one (testing/) serves the tests.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen model with the cursor in the given shape (hidden: no cursor). Called
  // before every key wait, before a program runs and before the run ends.
  virtual void Present(const Screen& screen, CursorShape cursor) = 0;

  // Drops every key that waits.
  virtual void DiscardKeys() = 0;

  // The next key text (one character, or code 0 and a scan code). With wait = false, the
  // empty text when no key waits; with wait = true it blocks without using the processor.
  // No value: the keyboard is gone (end of input, hang-up, a terminating signal).
  virtual std::optional<std::string> ReadKey(bool wait) = 0;

  // Waits like ReadKey(true), and ends with the empty text once the descriptor `ready` can be
  // read (another run's turn in the folder is over). A terminal that cannot watch a
  // descriptor waits for the next key only.
  virtual std::optional<std::string> ReadKeyUntilReady(int /*ready*/) { return ReadKey(true); }

  virtual void Bell() = 0;

  // Keyboard and screen are both a terminal (the "Hit any key" step of the run's ends).
  virtual bool IsInteractive() const = 0;

  // Whether a cell's colour attribute can be read back (the colour capture at start-up).
  virtual bool CanReadAttributes() const { return true; }

  // Puts what the window shows into `screen`, where the terminal can read its cells back, so
  // that the colour capture finds the colours the user's console has; false when it cannot.
  virtual bool ReadShown(Screen& /*screen*/) { return false; }

  // A short pause before the key wait of the error report.
  virtual void Pause() {}

  // Runs `call`, which may block for long (waiting for another run's turn in the folder),
  // while the terminal goes on following its signals: one that needs handling (a stop, a
  // resize) makes the call answer -EINTR, and it is asked again once that is handled. No
  // value: a terminating signal came or the keyboard is gone, and the run is to end.
  virtual std::optional<int> BlockingCall(const std::function<int()>& call) { return call(); }

  // Waits while a started program runs: `ended` blocks until the program has ended (true) or
  // a signal came first (false). Meanwhile a stop gives the terminal back at once, and a
  // continue or a resize takes it again and draws the whole screen.
  virtual void AwaitProgram(const std::function<bool()>& ended) {
    while (!ended()) {
    }
  }

  // Another program has had the terminal and may have changed anything on it: its modes
  // are set again and the next drawing shows the whole screen anew.
  virtual void TakeBack() {}
};

}  // namespace vellicor

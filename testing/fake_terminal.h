#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace vellicor::testing {

// A group of keys that reach the keyboard together. A stroke is released only when the
// program waits for a key; a typed-ahead stroke is released at the program's next contact
// with the keyboard (a discard or a read), so KeyPrompt drops it and ReadLine takes it.
struct Stroke {
  std::vector<std::string> keys;
  bool typed_ahead = false;
  // Released at a wait for the folder, which takes no other stroke: the wait ends when the
  // folder is free, as for a user who types nothing meanwhile.
  bool while_folder_waits = false;
};

// The in-memory terminal of the tests: a scripted keyboard, and a record of what the
// program showed at every key wait.
class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(const std::vector<Stroke>& strokes = {});

  void Present(const Screen& screen, CursorShape cursor) override;
  void DiscardKeys() override;
  std::optional<std::string> ReadKey(bool wait) override;
  // Gives a stroke typed while the folder waits, or else blocks until `ready` can be read (the
  // empty text), for at most ten seconds (then the keyboard is gone).
  std::optional<std::string> ReadKeyUntilReady(int ready) override;
  void Bell() override { ++bells_; }
  bool IsInteractive() const override { return interactive_; }
  bool CanReadAttributes() const override { return readable_attributes_; }

  void AddStrokes(const std::vector<Stroke>& strokes);
  void set_interactive(bool interactive) { interactive_ = interactive; }
  void set_readable_attributes(bool readable) { readable_attributes_ = readable; }

  int bells() const { return bells_; }
  // Strokes not yet released when the run ended.
  std::size_t strokes_left() const { return strokes_.size(); }
  // The screen as presented at each blocking key wait, in order.
  const std::vector<Screen>& wait_screens() const { return wait_screens_; }
  const std::vector<CursorShape>& wait_cursors() const { return wait_cursors_; }
  const Screen& last_presented() const { return last_presented_; }
  // Every screen presented, in order (messages show as they are written).
  const std::vector<Screen>& presented() const { return presented_; }

 private:
  void ReleaseTypedAhead();

  std::deque<Stroke> strokes_;
  std::deque<std::string> queue_;
  Screen last_presented_;
  CursorShape last_cursor_ = CursorShape::kHidden;
  std::vector<Screen> wait_screens_;
  std::vector<Screen> presented_;
  std::vector<CursorShape> wait_cursors_;
  int bells_ = 0;
  bool interactive_ = true;
  bool readable_attributes_ = true;
};

}  // namespace vellicor::testing

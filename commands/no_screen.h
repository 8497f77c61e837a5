#pragma once

// The console's terminal for a command: nothing is shown and no key comes, so the console's
// file and program services work without a screen.

#include "console/terminal.h"

namespace vellicor {

class NoScreen : public Terminal {
 public:
  void Present(const Screen&, CursorShape) override {}
  void DiscardKeys() override {}
  std::optional<std::string> ReadKey(bool) override { return std::nullopt; }
  // No key comes: the wait for the folder ends only when the other run's turn is over.
  std::optional<std::string> ReadKeyUntilReady(int ready) override;
  void Bell() override {}
  bool IsInteractive() const override { return false; }
  bool CanReadAttributes() const override { return false; }
};

}  // namespace vellicor

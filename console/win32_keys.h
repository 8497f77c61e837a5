#pragma once

#include <cstdint>
#include <optional>

#include "console/key_decoder.h"

namespace vellicor {

// A key press as the Windows console reports it (a key-down event).
struct ConsoleKeyPress {
  std::uint16_t virtual_key = 0;
  std::uint16_t scan = 0;
  char16_t character = 0;  // 0 when the key types none
  std::uint32_t control_state = 0;
};

// The key text of a key press, or a typed character that the PC character set lacks (to be
// answered with the bell); none for keys that are no key of the dialogue (Shift alone, Caps
// Lock, the Windows keys). Pure: the table of the Windows console's keys.
std::optional<DecodedKey> DecodeConsoleKey(const ConsoleKeyPress& press);

}  // namespace vellicor

#pragma once

// How the fuzz targets turn their input into keys.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/fake_terminal.h"

namespace vellicor::fuzz {

// Switches between keys typed ahead and keys that wait for the program's key wait.
inline constexpr std::uint8_t kAheadToggle = 0xFE;

// Bytes to keys, at most `max_keys`: code 0 and the next byte give an extended key.
inline std::vector<testing::Stroke> StrokesOf(const std::uint8_t* data, std::size_t size,
                                              std::size_t max_keys) {
  std::vector<testing::Stroke> strokes;
  bool ahead = false;
  for (std::size_t i = 0; i < size && strokes.size() < max_keys; ++i) {
    if (data[i] == kAheadToggle) {
      ahead = !ahead;
      continue;
    }
    std::string key(1, static_cast<char>(data[i]));
    if (data[i] == 0) key += static_cast<char>(i + 1 < size ? data[++i] : 0);
    strokes.push_back(testing::Stroke{{key}, ahead});
  }
  return strokes;
}

}  // namespace vellicor::fuzz

#include "console/number_text.h"

#include <stdexcept>

namespace vellicor {

// Placeholder until the number rules are built.
float NumericValue(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9' ? static_cast<float>(text[0] - '0')
                                                           : 0.0f;
}

std::string NumberText(float value) { return " " + std::to_string(static_cast<int>(value)) + " "; }

}  // namespace vellicor

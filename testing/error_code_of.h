#pragma once

#include <functional>

#include "console/run_error.h"

namespace vellicor::testing {

// The code of the RunError a call fails with, or 0 when it does not fail.
inline int ErrorCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return static_cast<int>(error.code());
  }
  return 0;
}

}  // namespace vellicor::testing

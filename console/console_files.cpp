#include "console/console.h"

namespace vellicor {}  // namespace vellicor

#include "console/command.h"

namespace vellicor {}  // namespace vellicor

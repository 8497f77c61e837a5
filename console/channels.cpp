#include "console/channels.h"

namespace vellicor {}  // namespace vellicor

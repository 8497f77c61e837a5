#include "console/files.h"

namespace vellicor {}  // namespace vellicor

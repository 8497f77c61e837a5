#include "console/line_editor.h"

namespace vellicor {}  // namespace vellicor

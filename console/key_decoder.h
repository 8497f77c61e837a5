#pragma once

namespace vellicor {}  // namespace vellicor

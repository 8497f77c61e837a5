#pragma once

#include <string>
#include <vector>

namespace vellicor {

// A program's name and arguments reach it only as whole texts: one holding a NUL would arrive
// cut short, so such a run is refused as an error before anything starts.
void RefuseCutArguments(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace vellicor

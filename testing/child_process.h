#pragma once

#include <string>
#include <vector>

namespace vellicor::testing {

// Runs the program at `path` with the arguments (none of them holding a quote), waits for it
// and gives its exit status; -1 when it could not be started or did not end by itself.
int RunToEnd(const std::string& path, const std::vector<std::string>& arguments);

// The descriptors of the C run-time that this process has open.
int OpenDescriptors();

}  // namespace vellicor::testing

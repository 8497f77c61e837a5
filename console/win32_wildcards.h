#pragma once

// "*" and "?" in a file named on the command line, which Windows leaves to the program.

#include <string>
#include <vector>

namespace vellicor {

// The files (not folders) that a path in UTF-8 with wildcards in its last part matches, in
// the order of their names, each with the path's folder part as it was typed; none when
// nothing matches. Wildcards in the folder part are no wildcards.
std::vector<std::string> FilesMatching(const std::string& pattern);

}  // namespace vellicor

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/files.h"

namespace vellicor::testing {

// Reads a whole listing of the file system's regular files into names, in the order it
// gives them; the listing's answer (0, or -errno of the open or of a read).
inline int ListedNames(FileSystem& files, std::vector<std::string>& names) {
  names.clear();
  std::unique_ptr<DirectoryListing> listing;
  int result = files.ListRegularFiles(listing);
  if (result < 0) return result;
  std::string name;
  while ((result = listing->Next(name)) > 0) {
    if (result != DirectoryListing::kUnshowable) names.push_back(name);
  }
  return result;
}

}  // namespace vellicor::testing

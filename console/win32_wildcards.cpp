/*
 * Expands a wildcard pattern with a Win32 find search and puts the typed folder part back before
 * each name, because the search reports bare names.
 */
#include "console/win32_wildcards.h"

#include <algorithm>
#include <optional>

#include "console/win32_api.h"
#include "console/win32_names.h"

namespace vellicor {

std::vector<std::string> FilesMatching(const std::string& pattern) {
  // Cuts after the last separator or drive colon: "C:docs\*.ttf" gives the folder "C:docs\", and
  // "*.ttf" gives an empty one.
  const std::size_t cut = pattern.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  const std::optional<std::wstring> wide = WideFromUtf8(pattern);
  std::vector<std::string> found;
  if (!wide) return found;
  // The system's own matching, as the shell's tools use it.
  WIN32_FIND_DATAW entry;
  HANDLE search =
      ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      found.push_back(folder + Utf8FromWide(entry.cFileName));
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vellicor

#pragma once

// The signatures that begin the records of a ZIP archive, as its format fixes them: the ZIP
// writer of the archiver and the reader of workbooks share them.

#include <cstdint>

namespace vellicor {

inline constexpr std::uint32_t kZipLocalHeader = 0x04034B50;
inline constexpr std::uint32_t kZipDirectoryHeader = 0x02014B50;
inline constexpr std::uint32_t kZipDirectoryEnd = 0x06054B50;
inline constexpr std::uint32_t kZip64DirectoryEnd = 0x06064B50;
inline constexpr std::uint32_t kZip64DirectoryLocator = 0x07064B50;

}  // namespace vellicor

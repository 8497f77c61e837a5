#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vellicor {

// A moment as a ZIP archive keeps it: local time in two 16-bit words, to the even second.
struct DosStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};
// Years before 1980 cannot be written and become 1 January 1980.
DosStamp DosStampOf(const std::tm& local);

struct ZipEntry {
  std::string_view name;   // the bytes of the name as stored
  bool utf8_name = false;  // the name is UTF-8, not the PC character set
  std::string_view content;
  DosStamp stamp;
};

// The bytes of a ZIP archive that holds one entry, deflated at the highest level. Empty when
// the entry is too large for an archive without 64-bit fields (4 GiB and more).
std::string ZipOneEntry(const ZipEntry& entry);

}  // namespace vellicor

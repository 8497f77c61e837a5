#pragma once

// What the workbook readers share: an entry of the archive read as XML events, and the text
// of a cell made as the author typed it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "banks/xml_events.h"
#include "banks/zip_entries.h"

namespace vellicor {

// More than any sheet's XML a bank could need; a bomb stops there.
inline constexpr std::uint64_t kMostSheetXml = std::uint64_t{1} << 30;
// For the small parts: the workbook's list of sheets, its relations and its styles.
inline constexpr std::uint64_t kMostPartXml = std::uint64_t{16} << 20;

// The events of one part of a workbook; a part may stop the reading with its reason.
class WorkbookPart : public XmlEvents {
 public:
  std::optional<std::string> stopped;
};

// Reads the entry through `part`; why not, as "ENTRY:LINE: message" or "ENTRY: message".
std::optional<std::string> ReadXmlEntry(const ZipArchive& archive, const ArchiveEntry& entry,
                                        std::uint64_t most, WorkbookPart& part);

// Line breaks as "\n", whether the cell had CR LF, CR or LF.
void NormalizeLineBreaks(std::string& text);

}  // namespace vellicor

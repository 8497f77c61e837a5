#pragma once

// A sheet of an OpenDocument spreadsheet (.ods): its content.xml read as events, the rows and
// cells that repeat counted rather than made, so that a sheet's trailing million empty rows
// cost nothing.

#include <optional>
#include <string>

#include "banks/sheet_rows.h"
#include "banks/zip_entries.h"

namespace vellicor {

inline constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Reads the sheet named `wanted` (the first for none) into `rows`, its name into `name`; why
// not, where the spreadsheet cannot be read.
std::optional<std::string> ReadOdsSheet(const ZipArchive& archive,
                                        const std::optional<std::string>& wanted, std::string& name,
                                        SheetRows& rows);

}  // namespace vellicor

#pragma once

// A sheet of an Office Open XML workbook (.xlsx): the sheet's list and relations, the shared
// strings, the styles (for the number formats that make a number a date or a time) and the
// sheet's cells, read as events.

#include <optional>
#include <string>
#include <string_view>

#include "banks/sheet_rows.h"
#include "banks/zip_entries.h"

namespace vellicor {

// The most text of the shared strings kept (with what each string costs to keep), which
// every cell may name.
inline constexpr std::size_t kMostSharedText = std::size_t{64} << 20;

// Whether the archive holds an .xlsx workbook.
bool IsXlsx(const ZipArchive& archive);

// Reads the sheet named `wanted` (the first for none) into `rows`, its name into `name`; why
// not, where the workbook cannot be read.
std::optional<std::string> ReadXlsxSheet(const ZipArchive& archive,
                                         const std::optional<std::string>& wanted,
                                         std::string& name, SheetRows& rows);

}  // namespace vellicor

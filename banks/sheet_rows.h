#pragma once

// A workbook's sheet as its readers hand it on: the cells that hold something, row by row and
// left to right, each with its place and what kind of value it holds, its text as the author
// sees it (numbers as the General format shows them, line breaks in a cell as "\n").

#include <string>
#include <string_view>

namespace vellicor {

// An image is a picture anchored at the cell, whatever text the cell may hold beneath it.
enum class CellKind { kText, kNumber, kBoolean, kDate, kTime, kError, kImage };

// The most rows and columns a sheet may have; a repeated row or cell counts each time.
inline constexpr int kMostSheetRows = 1 << 20;
inline constexpr int kMostSheetColumns = 1 << 14;
// More columns than a bank's header can name: a row's cells past them are one problem, not
// thousands of fields, however far the sheet reaches or a cell repeats.
inline constexpr int kMostBankColumns = 64;

class SheetRows {
 public:
  virtual ~SheetRows() = default;
  // Row and column from 1. The text may be taken (swapped out).
  virtual void Cell(int row, int column, CellKind kind, std::string& text) = 0;
  // After the cells of each row that has any.
  virtual void RowEnd(int row) = 0;
};

// "C7", as the sheet names the cell.
std::string CellName(int row, int column);

// A number as the General format shows it: no trailing zeros, no exponent below 10^15.
std::string GeneralNumber(double value);

}  // namespace vellicor

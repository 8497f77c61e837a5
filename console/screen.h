#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vellicor {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// Rows 1 to 24 scroll for the screen writer; row 25 lies outside.
inline constexpr int kScrollBottom = 24;
inline constexpr std::uint8_t kConsoleAttribute = 7;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kConsoleAttribute;
  bool operator==(const Cell&) const = default;
};

// What a screen-writer character asks of the outside besides changing cells.
enum class WriterEffect { kNone, kBell };

// The 25x80 screen model: cells, one cursor shared by both roads, the pending wrap of the
// screen writer. Positions are 1-based. Pure: no I/O.
class Screen {
 public:
  Screen();

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  void Set(int row, int column, Cell cell) { cells_[Index(row, column)] = cell; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool PendingWrap() const { return pending_wrap_; }
  // Rows 1-25, columns 1-80; ends a pending wrap. The caller checks the range.
  void SetCursor(int row, int column);

  // All 25 rows blank in the attribute; cursor (1, 1).
  void Clear(std::uint8_t attr);

  // The message road: keeps each cell's attribute; CR and LF; a line end on row 25 scrolls
  // all 25 rows (the new row in `attr`).
  void MessageChar(std::uint8_t ch, std::uint8_t attr);

  // The screen writer: current attribute, pending wrap, its own line end that scrolls rows
  // 1 to 24 only, and the control characters 7, 9, 10, 11, 12, 13, 28 to 31.
  WriterEffect WriterChar(std::uint8_t ch, std::uint8_t attr);
  void WriterLineEnd(std::uint8_t attr);

  // How often rows have moved up since construction (either road): lets the line editor
  // follow its line when the screen scrolls under it.
  long ScrollCount() const { return scroll_count_; }

  // The row's 80 bytes, and a readable dump of the whole screen with the cursor.
  std::string RowText(int row) const;
  std::string Dump() const;

 private:
  static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void ScrollUp(int bottom_row, std::uint8_t attr);
  void StorePrintable(std::uint8_t ch, std::uint8_t attr);

  std::array<Cell, std::size_t{kRows} * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;
  long scroll_count_ = 0;
};

}  // namespace vellicor

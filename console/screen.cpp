/*
 * Changes the cell model for two roads that share one cursor. MessageChar moves on to the next row
 * as soon as column 80 is filled, while WriterChar goes through StorePrintable, which leaves the
 * wrap pending until the next stored character. Both scroll through ScrollUp, which also counts
 * the scrolls.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/formatted.h"

namespace vellicor {

Screen::Screen() = default;

void Screen::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
  pending_wrap_ = false;
}

void Screen::Clear(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  SetCursor(1, 1);
}

void Screen::ScrollUp(int bottom_row, std::uint8_t attr) {
  auto first = cells_.begin();
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(bottom_row) * kColumns;
  // The target starts before the source, so the overlapping copy is sound. Rows below bottom_row
  // are untouched.
  std::copy(first + kColumns, last, first);
  std::fill(last - kColumns, last, Cell{' ', attr});
  ++scroll_count_;
}

void Screen::MessageChar(std::uint8_t ch, std::uint8_t attr) {
  pending_wrap_ = false;
  if (ch == '\r') {
    column_ = 1;
    return;
  }
  if (ch == '\n') {
    if (row_ == kRows) {
      ScrollUp(kRows, attr);
    } else {
      ++row_;
    }
    return;
  }
  // Only the character is replaced; the cell's attribute stays.
  cells_[Index(row_, column_)].ch = ch;
  if (++column_ > kColumns) {
    column_ = 1;
    if (row_ == kRows) {
      ScrollUp(kRows, attr);
    } else {
      ++row_;
    }
  }
}

void Screen::WriterLineEnd(std::uint8_t attr) {
  pending_wrap_ = false;
  column_ = 1;
  // A line end on row 25 carries on from row 24, so it scrolls rows 1 to 24 and leaves the cursor
  // on row 24.
  if (row_ == kRows) row_ = kScrollBottom;
  if (row_ == kScrollBottom) {
    ScrollUp(kScrollBottom, attr);
  } else {
    ++row_;
  }
}

void Screen::StorePrintable(std::uint8_t ch, std::uint8_t attr) {
  // The wrap is carried out only here, so filling column 80 of row 24 does not scroll until more
  // is stored.
  if (pending_wrap_) WriterLineEnd(attr);
  cells_[Index(row_, column_)] = Cell{ch, attr};
  if (column_ == kColumns) {
    pending_wrap_ = true;
  } else {
    ++column_;
  }
}

WriterEffect Screen::WriterChar(std::uint8_t ch, std::uint8_t attr) {
  switch (ch) {
    case 7:
      return WriterEffect::kBell;
    case 9:
      // Stores at least one blank, so a TAB on a stop moves to the next: from column 9 to 17.
      // Without the pending wrap test, blanks reaching column 80 would run on to column 9 of the
      // next row.
      do {
        StorePrintable(' ', attr);
      } while (!pending_wrap_ && (column_ - 1) % 8 != 0);
      return WriterEffect::kNone;
    case 10:
    case 13:
      WriterLineEnd(attr);
      return WriterEffect::kNone;
    case 11:
      SetCursor(1, 1);
      return WriterEffect::kNone;
    case 12:
      Clear(attr);
      return WriterEffect::kNone;
    case 28:
      // Even when the column is held at 80, SetCursor ends the pending wrap.
      SetCursor(row_, std::min(column_ + 1, kColumns));
      return WriterEffect::kNone;
    case 29:
      SetCursor(row_, std::max(column_ - 1, 1));
      return WriterEffect::kNone;
    case 30:
      SetCursor(std::max(row_ - 1, 1), column_);
      return WriterEffect::kNone;
    case 31:
      SetCursor(std::min(row_ + 1, kRows), column_);
      return WriterEffect::kNone;
    default:
      StorePrintable(ch, attr);
      return WriterEffect::kNone;
  }
}

std::string Screen::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[c - 1] = static_cast<char>(At(row, c).ch);
  return text;
}

std::string Screen::Dump() const {
  std::string out = "cursor (" + std::to_string(row_) + ", " + std::to_string(column_) + ")" +
                    (pending_wrap_ ? " pending wrap" : "") + "\n";
  for (int r = 1; r <= kRows; ++r) {
    std::string line = RowText(r);
    for (char& c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte >= 127) c = '.';
    }
    // Rows up to 25 need four characters and the terminator.
    char label[8];
    FormatInto(label, sizeof label, "%2d |", r);
    out += label + line + "|\n";
  }
  return out;
}

}  // namespace vellicor

#include "console/presenter.h"

#include <string_view>

#include "console/codepage437.h"

// Every control sequence the program sends to the terminal:
//   ESC [ 0 m                 colours and blinking back to the terminal's own
//   ESC [ 0 ; fg ; bg [;5] m  a cell attribute: fg 30-37 or 90-97 (1;30-37 on the Linux
//                             console), bg 40-47, 5 for blinking
//   ESC [ row ; column H      cursor position
//   ESC [ n C                 cursor n columns right (or the cells in between written
//                             again, where that is shorter)
//   ESC [ H  ESC [ 2 J        home and clear the window
//   ESC [ top ; bottom r      scrolling region; ESC [ r resets it; LF at its bottom scrolls
//   ESC [ ? 25 l / h          hide / show the cursor
//   ESC [ 4 SP q, ESC [ 2 SP q, ESC [ 0 SP q
//                             underline, block, the terminal's own cursor shape
//   ESC [ ? 2 c, ESC [ ? 4 c, ESC [ ? 0 c
//                             the same shapes on the Linux console (lower half for the block)
//   BEL                       the bell (sent by the terminal, not here)

namespace vellicor {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetScrollRegion = "\x1b[r";
constexpr std::string_view kUnderline = "\x1b[4 q";
constexpr std::string_view kBlock = "\x1b[2 q";
constexpr std::string_view kDefaultShape = "\x1b[0 q";
constexpr std::string_view kLinuxUnderline = "\x1b[?2c";
constexpr std::string_view kLinuxBlock = "\x1b[?4c";
constexpr std::string_view kLinuxDefaultShape = "\x1b[?0c";

// The PC colour numbers in ANSI order (the PC has blue where ANSI has red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void Presenter::Invalidate() {
  shown_.Invalidate();
  cursor_visible_.reset();
  shape_.reset();
}

void Presenter::ClearWindow(std::string& out) {
  out += kReset;
  attribute_ = kConsoleAttribute;
  out += kClear;
  row_ = 1;
  column_ = 1;
}

std::string Presenter::Start() {
  std::string out;
  SetCursor(CursorShape::kHidden, out);
  ClearWindow(out);
  shown_.Cleared();
  return out;
}

void Presenter::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column_ != 0 && column > column_) {
    out += "\x1b[" + std::to_string(column - column_) + "C";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  row_ = row;
  column_ = column;
}

void Presenter::MoveOver(const Screen& screen, int row, int column, std::string& out) {
  if (row == row_ && column_ != 0 && column > column_ && attribute_) {
    // The cells in between show what they should; writing them again is another way to
    // move, and the cheaper one for a short gap such as the blank between two typed words.
    const std::string move = "\x1b[" + std::to_string(column - column_) + "C";
    std::string cells;
    int c = column_;
    for (; c < column && cells.size() < move.size(); ++c) {
      const Cell& cell = screen.At(row, c);
      if (cell.attr != *attribute_) break;
      PutGlyph(cell.ch, cells);
    }
    if (c == column && cells.size() < move.size()) {
      out += cells;
      column_ = column;
      return;
    }
  }
  MoveTo(row, column, out);
}

void Presenter::SetAttribute(std::uint8_t attr, std::string& out) {
  if (attribute_ == attr) return;
  attribute_ = attr;
  const bool blink = (attr & 0x80) != 0;
  if ((attr & 0x7F) == kConsoleAttribute) {
    // The console's own colours are the terminal's own, so the program looks native.
    out += blink ? "\x1b[0;5m" : "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if (fg < 8) {
    sgr += std::to_string(30 + kAnsiColour[fg]);
  } else if (options_.linux_console) {
    sgr.append("1;").append(std::to_string(30 + kAnsiColour[fg - 8]));
  } else {
    sgr += std::to_string(90 + kAnsiColour[fg - 8]);
  }
  sgr.append(";").append(std::to_string(40 + kAnsiColour[bg]));
  if (blink) sgr += ";5";
  out += sgr + "m";
}

void Presenter::PutGlyph(std::uint8_t ch, std::string& out) {
  // No byte of the screen can become a control character on the terminal.
  if (options_.utf8) {
    AppendUtf8(Cp437ToUnicode(ch), out);
  } else if (ch == 0) {
    out += ' ';
  } else if (ch >= 32 && ch < 127) {
    out += static_cast<char>(ch);
  } else {
    out += '?';
  }
}

void Presenter::SetCursor(CursorShape cursor, std::string& out) {
  if (cursor == CursorShape::kHidden) {
    if (cursor_visible_ != false) out += kHideCursor;
    cursor_visible_ = false;
    return;
  }
  if (shape_ != cursor) {
    const bool underline = cursor == CursorShape::kUnderline;
    if (options_.linux_console) {
      out += underline ? kLinuxUnderline : kLinuxBlock;
    } else {
      out += underline ? kUnderline : kBlock;
    }
    shape_ = cursor;
  }
  if (cursor_visible_ != true) out += kShowCursor;
  cursor_visible_ = true;
}

// The rows the model scrolled move on the terminal too, so that they need not be sent again.
void Presenter::Scroll(RowScroll scroll, std::string& out) {
  SetAttribute(kConsoleAttribute, out);  // rows scrolled in are blank in these colours
  out += "\x1b[1;" + std::to_string(scroll.bottom) + "r";
  out += "\x1b[" + std::to_string(scroll.bottom) + ";1H";
  out.append(static_cast<std::size_t>(scroll.count), '\n');
  out += kResetScrollRegion;  // which also homes the cursor
  row_ = 1;
  column_ = 1;
}

void Presenter::ShowNotice(const std::vector<std::string>& notice, std::string& out) {
  SetCursor(CursorShape::kHidden, out);
  ClearWindow(out);
  int row = 0;
  for (const std::string& line : notice) {
    out.append("\x1b[").append(std::to_string(++row)).append(";1H").append(line);
  }
  row_ = 0;
  column_ = 0;
}

std::string Presenter::Draw(const Screen& screen, CursorShape cursor) {
  std::string out;
  const Drawing drawing = shown_.Update(screen, true);
  if (drawing.too_small) {
    if (!drawing.notice.empty()) ShowNotice(drawing.notice, out);
    return out;
  }
  if (drawing.clear) ClearWindow(out);
  if (drawing.scroll) Scroll(*drawing.scroll, out);
  if (cursor == CursorShape::kHidden) SetCursor(cursor, out);
  for (const CellSpan& span : drawing.spans) {
    MoveOver(screen, span.row, span.first, out);
    for (int c = span.first; c <= span.last; ++c) {
      const Cell& cell = screen.At(span.row, c);
      SetAttribute(cell.attr, out);
      PutGlyph(cell.ch, out);
      // After the last column the terminal waits to wrap; where it stands is its business.
      if (++column_ > kColumns) row_ = column_ = 0;
    }
  }
  if (cursor != CursorShape::kHidden) {
    MoveOver(screen, screen.CursorRow(), screen.CursorColumn(), out);
    SetCursor(cursor, out);
  }
  return out;
}

std::string Presenter::CursorShapeDefault() const {
  return std::string(options_.linux_console ? kLinuxDefaultShape : kDefaultShape);
}

void Presenter::HandBack(std::string& out) {
  out += kReset;
  attribute_.reset();
  if (shape_ != CursorShape::kHidden) out += CursorShapeDefault();
  shape_ = CursorShape::kHidden;
  out += kShowCursor;
  cursor_visible_ = true;
}

std::string Presenter::Finish(const Screen& screen) {
  std::string out;
  if (shown_.ShowsScreen()) {
    MoveTo(screen.CursorRow(), screen.CursorColumn(), out);
  } else {
    out += "\r\n";
  }
  HandBack(out);
  return out;
}

std::string Presenter::FinishRun(const Screen& screen) {
  if (Fits()) return Finish(screen);
  std::string out;
  ClearWindow(out);
  const auto length = [&](int row) {
    int c = kColumns;
    while (c > 0 && (screen.At(row, c).ch == ' ' || screen.At(row, c).ch == 0)) --c;
    return c;
  };
  int last_written = 0;
  for (int row = 1; row <= kRows; ++row) {
    if (length(row) > 0) last_written = row;
  }
  const int rows = std::max(last_written, screen.CursorRow() - 1);
  // The window's own width breaks a long line, as it would any text of a program.
  for (int row = 1; row <= rows; ++row) {
    for (int c = 1, end = length(row); c <= end; ++c) PutGlyph(screen.At(row, c).ch, out);
    out += "\r\n";
  }
  row_ = 0;
  column_ = 0;
  shown_.Invalidate();
  HandBack(out);
  return out;
}

std::string Presenter::EmergencyReset() const {
  std::string out(kResetScrollRegion);
  out += kReset;
  out += CursorShapeDefault();
  out += kShowCursor;
  out += "\x1b[" + std::to_string(kRows) + ";1H\r\n";
  return out;
}

}  // namespace vellicor

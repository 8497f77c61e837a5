#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/shown_screen.h"
#include "console/terminal.h"

namespace vellicor {

struct PresenterOptions {
  // Cells are drawn as their PC glyphs in UTF-8; otherwise as ASCII with "?" for the rest.
  bool utf8 = true;
  // The Linux console: its own cursor-shape sequence, and bold for the bright colours.
  bool linux_console = false;
};

// Turns the screen model into the bytes that show it on the terminal. What differs comes
// from the shown screen (changed cells, rows that the model scrolled); this sends it as the
// cheaper of a cursor move and the unchanged cells across a gap, colours only when they
// change, a scroll as one scroll. Pure: the caller writes the bytes.
class Presenter {
 public:
  explicit Presenter(PresenterOptions options) : options_(options) {}

  // The window's size; 0 means unknown and is taken as large enough. A change makes the
  // next drawing start from an empty window.
  void Resize(int rows, int columns) { shown_.Resize(rows, columns); }
  bool Fits() const { return shown_.Fits(); }
  // The window no longer shows what was drawn (another program had it, or it was resized):
  // the next drawing starts from an empty window, and the cursor's state is sent again.
  void Invalidate();

  // The program takes over the window: colours reset, cursor hidden, the window cleared.
  std::string Start();
  // The bytes that show `screen` with the cursor in the given shape. A window smaller than
  // the screen gets a notice of the size needed instead.
  std::string Draw(const Screen& screen, CursorShape cursor);
  // Hands the terminal back: the cursor at the model's cursor, shown in the terminal's own
  // shape, colours reset. What the program drew stays on the window.
  std::string Finish(const Screen& screen);
  // Hands the terminal back as the run ends: as Finish, but a window too small for the
  // screen, which shows only the notice, is left with the screen's lines written plainly
  // (rows up to the last one written or the cursor's, trailing blanks dropped), so that the
  // last message can be read whatever the window's size and the shell goes on below it.
  std::string FinishRun(const Screen& screen);
  // Bytes that bring the terminal back from any state the presenter can leave it in, for
  // the end after a fatal signal.
  std::string EmergencyReset() const;

 private:
  void ClearWindow(std::string& out);
  void ShowNotice(const std::vector<std::string>& notice, std::string& out);
  void Scroll(RowScroll scroll, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  // MoveTo, or over a short gap on the same row the gap's cells (which show what `screen`
  // has) written again.
  void MoveOver(const Screen& screen, int row, int column, std::string& out);
  void SetAttribute(std::uint8_t attr, std::string& out);
  void PutGlyph(std::uint8_t ch, std::string& out);
  void SetCursor(CursorShape cursor, std::string& out);
  std::string CursorShapeDefault() const;
  // The terminal's own colours and cursor shape, the cursor shown.
  void HandBack(std::string& out);

  PresenterOptions options_;
  ShownScreen shown_;
  // The terminal's cursor position; 0 when not known (after a write into the last column).
  int row_ = 0;
  int column_ = 0;
  std::optional<std::uint8_t> attribute_;
  std::optional<bool> cursor_visible_;
  // kHidden: the terminal's own shape; none: not known.
  std::optional<CursorShape> shape_ = CursorShape::kHidden;
};

}  // namespace vellicor

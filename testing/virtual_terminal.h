/*
 * Feeds the program's output to libvterm, which turns it into a grid of cells that tests read back
 * as cells, glyphs or row text. Cursor visibility and shape take another way: libvterm reports
 * them to SetProp, which stores them in the object. Rows and columns count from 1 here and from 0
 * in libvterm, so the readers convert.
 */
#pragma once

// For tests: a real terminal emulator (libvterm) in memory, fed with what the program writes.

#include <vterm.h>

#include <string>

#include "console/codepage437.h"
#include "console/screen.h"

namespace vellicor::testing {

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns, bool utf8 = true) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VirtualTerminal::SetProp;
    // Set before the reset, so that what the reset reports already reaches SetProp. libvterm keeps
    // both pointers.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() { vterm_free(vt_); }
  // A copy would free the same terminal twice, and libvterm would still report to the first
  // object.
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t GlyphAt(int row, int column) const {
    const char32_t ch = CellAt(row, column).chars[0];
    // A blank cell holds 0; as a space it keeps the later columns in place.
    return ch == 0 ? U' ' : ch;
  }
  std::string RowText(int row, int columns = kColumns) const {
    std::string text;
    // Trailing blanks stay: "ab" read over 5 columns gives "ab" and three spaces.
    for (int c = 1; c <= columns; ++c) AppendUtf8(GlyphAt(row, c), text);
    return text;
  }
  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }

 private:
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  static int SetProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace vellicor::testing

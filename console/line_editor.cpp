#include "console/line_editor.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

namespace {

// Scan codes of the extended keys the editor knows.
enum Scan : unsigned char {
  kF1 = 59,
  kF10 = 68,
  kHome = 71,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kIns = 82,
  kDel = 83,
  kCtrlLeft = 115,
  kCtrlRight = 116,
  kCtrlEnd = 117,
  kF11 = 133,
  kF12 = 134,
};

constexpr int kTabWidth = 8;

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The line being typed; nothing of it survives the call.
struct Edit {
  std::string line;
  std::size_t pos = 0;
  bool insert = false;
};

// What one key did to the line.
struct KeyResult {
  std::optional<std::size_t> changed_from;  // first position whose character changed
  bool bell = false;
  bool enter = false;
  bool brk = false;
};

class Editing {
 public:
  explicit Editing(Edit& edit) : e_(edit) {}

  KeyResult Apply(std::string_view key) {
    if (key.size() >= 2 && key[0] == '\0') {
      Extended(static_cast<unsigned char>(key[1]));
    } else if (!key.empty()) {
      Ordinary(static_cast<unsigned char>(key[0]));
    }
    return result_;
  }

 private:
  void Changed(std::size_t from) {
    result_.changed_from = std::min(result_.changed_from.value_or(from), from);
  }

  void Ordinary(unsigned char c) {
    switch (c) {
      case 13:
        e_.insert = false;
        result_.enter = true;
        return;
      case 8:
        Backspace();
        return;
      case 27:
      case 21:
        Clear();
        return;
      case 29:
        Left();
        return;
      case 28:
        Right();
        return;
      case 11:
        e_.pos = 0;
        e_.insert = false;
        return;
      case 14:
        e_.pos = e_.line.size();
        e_.insert = false;
        return;
      case 2:
        WordLeft();
        return;
      case 6:
        WordRight();
        return;
      case 5:
        DeleteToEnd();
        return;
      case 18:
        e_.insert = !e_.insert;
        return;
      case 9:
        Tab();
        return;
      case 10:
        e_.insert = false;
        return;
      case 3:
        result_.brk = true;
        return;
      // Ctrl+T would claim row 25, which belongs to the rest of the system: refused.
      case 7:
      case 12:
      case 20:
      case 30:
      case 31:
        result_.bell = true;
        return;
      default:
        Type(static_cast<char>(c));
        return;
    }
  }

  void Extended(unsigned char scan) {
    switch (scan) {
      case 0:
        result_.brk = true;
        return;  // Ctrl+Break
      case kLeft:
        Left();
        return;
      case kRight:
        Right();
        return;
      case kHome:
        e_.pos = 0;
        e_.insert = false;
        return;
      case kEnd:
        e_.pos = e_.line.size();
        e_.insert = false;
        return;
      case kCtrlLeft:
        WordLeft();
        return;
      case kCtrlRight:
        WordRight();
        return;
      case kCtrlEnd:
        DeleteToEnd();
        return;
      case kIns:
        e_.insert = !e_.insert;
        return;
      case kDel:
        if (e_.pos < e_.line.size()) {
          e_.line.erase(e_.pos, 1);
          Changed(e_.pos);
        }
        return;
      case kF11:
      case kF12:
        return;
      default:
        if (scan >= kF1 && scan <= kF10) return;
        result_.bell = true;
        return;
    }
  }

  // A character typed at the position; false (and the bell) when the line is full.
  bool Type(char c) {
    const bool grows = e_.insert || e_.pos == e_.line.size();
    if (grows && e_.line.size() >= kMaxLineLength) {
      result_.bell = true;
      return false;
    }
    if (grows) {
      e_.line.insert(e_.pos, 1, c);
    } else {
      e_.line[e_.pos] = c;
    }
    Changed(e_.pos);
    ++e_.pos;
    return true;
  }

  void Backspace() {
    if (e_.pos > 0) {
      --e_.pos;
    } else if (e_.line.empty()) {
      return;
    }
    e_.line.erase(e_.pos, 1);
    Changed(e_.pos);
  }

  void Clear() {
    if (!e_.line.empty()) Changed(0);
    e_.line.clear();
    e_.pos = 0;
    e_.insert = false;
  }

  void Left() {
    if (e_.pos > 0) --e_.pos;
    e_.insert = false;
  }

  void Right() {
    e_.insert = false;
    if (e_.pos == e_.line.size()) {
      if (e_.line.size() >= kMaxLineLength) {
        result_.bell = true;
        return;
      }
      e_.line += ' ';
      Changed(e_.pos);
    }
    ++e_.pos;
  }

  void WordLeft() {
    while (e_.pos > 0 && !IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
    while (e_.pos > 0 && IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
    e_.insert = false;
  }

  void WordRight() {
    while (e_.pos < e_.line.size() && IsWordChar(e_.line[e_.pos])) ++e_.pos;
    while (e_.pos < e_.line.size() && !IsWordChar(e_.line[e_.pos])) ++e_.pos;
    e_.insert = false;
  }

  void DeleteToEnd() {
    if (e_.pos < e_.line.size()) {
      e_.line.erase(e_.pos);
      Changed(e_.pos);
    }
    e_.insert = false;
  }

  void Tab() {
    do {
      if (!Type(' ')) return;
    } while (e_.pos % kTabWidth != 0);
  }

  Edit& e_;
  KeyResult result_;
};

// Where the line stands on the screen. The line runs on from its start over as many rows as
// it needs; each further row is opened by the screen writer's line end, which may scroll rows
// 1 to 24, so the rows already used are followed through the screen's scroll count.
class LineView {
 public:
  LineView(Screen& screen, std::uint8_t attr)
      : screen_(screen), attr_(attr), start_offset_(screen.CursorColumn() - 1) {
    rows_.push_back(screen.CursorRow());
  }

  // Draws positions `from` to the end of the line, and blanks over what an older, longer
  // line had there.
  void Redraw(const std::string& line, std::size_t from, std::size_t old_length) {
    const std::size_t end = std::max(line.size(), old_length);
    for (std::size_t i = from; i < end; ++i) {
      Put(i, i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' ');
    }
  }

  // The cursor at the editing position. At the end of a line that fills its last row to
  // column 80, it stays in column 80 as the screen writer's pending wrap shows it.
  void PlaceCursor(std::size_t pos, std::size_t length) {
    const std::size_t offset = start_offset_ + pos;
    if (pos == length && pos > 0 && offset % kColumns == 0) {
      screen_.SetCursor(rows_[offset / kColumns - 1], kColumns);
    } else {
      screen_.SetCursor(rows_[offset / kColumns], static_cast<int>(offset % kColumns) + 1);
    }
  }

  // The cursor passes to the end of the text; one line end follows from there.
  void EndLine(std::size_t length) {
    PlaceCursor(length, length);
    screen_.WriterLineEnd(attr_);
  }

 private:
  // Typed control characters are stored as they are, never acted upon, so cells are
  // written directly.
  void Put(std::size_t i, std::uint8_t ch) {
    const std::size_t offset = start_offset_ + i;
    const std::size_t row_index = offset / kColumns;
    while (rows_.size() <= row_index) OpenRow();
    screen_.Set(rows_[row_index], static_cast<int>(offset % kColumns) + 1, Cell{ch, attr_});
  }

  void OpenRow() {
    screen_.SetCursor(rows_.back(), kColumns);
    const long before = screen_.ScrollCount();
    screen_.WriterLineEnd(attr_);
    const long moved = screen_.ScrollCount() - before;
    for (int& row : rows_) {
      if (row <= kScrollBottom) row -= static_cast<int>(moved);
    }
    rows_.push_back(screen_.CursorRow());
  }

  Screen& screen_;
  std::uint8_t attr_;
  std::size_t start_offset_;
  std::vector<int> rows_;  // the screen row of each 80-column stretch of the line
};

}  // namespace

std::string ReadLine(Console& console) {
  Edit edit;
  LineView view(console.screen(), console.CurrentAttribute());
  while (true) {
    const std::string key =
        console.WaitKey(edit.insert ? CursorShape::kBlock : CursorShape::kUnderline);
    const std::size_t old_length = edit.line.size();
    const KeyResult result = Editing(edit).Apply(key);
    if (result.brk) console.Break();
    if (result.bell) console.Bell();
    if (result.changed_from) view.Redraw(edit.line, *result.changed_from, old_length);
    if (result.enter) {
      view.EndLine(edit.line.size());
      return edit.line;
    }
    view.PlaceCursor(edit.pos, edit.line.size());
  }
}

}  // namespace vellicor

#include "console/line_editor.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace vellicor {

namespace {

// What an editing key does.
enum class Action {
  kType,
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,
  kClear,
  kToggleInsert,
  kTab,
  kOverwrite,  // no effect but ending insert mode
  kNothing,
  kBreak,
  kBell,
};

struct Binding {
  char code;  // a character code, or a scan code for an extended key
  Action action;
};

constexpr char Scan(std::uint8_t code) { return static_cast<char>(code); }

// Ordinary keys by character code; every code not listed is typed into the line. Ctrl+T
// would claim row 25, which belongs to the rest of the system, so it is refused.
constexpr Binding kOrdinaryKeys[] = {
    {kEnterKey, Action::kEnter},
    {kBackspaceKey, Action::kBackspace},
    {kEscKey, Action::kClear},
    {CtrlKey('U'), Action::kClear},
    {CtrlKey(']'), Action::kLeft},
    {CtrlKey('\\'), Action::kRight},
    {CtrlKey('K'), Action::kHome},
    {CtrlKey('N'), Action::kEnd},
    {CtrlKey('B'), Action::kWordLeft},
    {CtrlKey('F'), Action::kWordRight},
    {CtrlKey('E'), Action::kDeleteToEnd},
    {CtrlKey('R'), Action::kToggleInsert},
    {kTabKey, Action::kTab},
    {CtrlKey('J'), Action::kOverwrite},
    {CtrlKey('C'), Action::kBreak},
    {CtrlKey('G'), Action::kBell},
    {CtrlKey('L'), Action::kBell},
    {CtrlKey('T'), Action::kBell},
    {CtrlKey('^'), Action::kBell},
    {CtrlKey('_'), Action::kBell},
};

// Extended keys by scan code; every scan code not listed rings the bell. Scan code 0 is
// Ctrl+Break.
constexpr Binding kExtendedKeys[] = {
    {Scan(scan::kCtrlBreak), Action::kBreak},
    {Scan(scan::kLeft), Action::kLeft},
    {Scan(scan::kRight), Action::kRight},
    {Scan(scan::kHome), Action::kHome},
    {Scan(scan::kEnd), Action::kEnd},
    {Scan(scan::kCtrlLeft), Action::kWordLeft},
    {Scan(scan::kCtrlRight), Action::kWordRight},
    {Scan(scan::kCtrlEnd), Action::kDeleteToEnd},
    {Scan(scan::kIns), Action::kToggleInsert},
    {Scan(scan::kDel), Action::kDelete},
    {Scan(scan::kF11), Action::kNothing},
    {Scan(scan::kF12), Action::kNothing},
};

Action ActionOf(std::string_view key) {
  const bool extended = key.size() >= 2 && key[0] == '\0';
  const char code = extended ? key[1] : key[0];
  // F1 to F10 have codes that follow each other.
  const auto scan_code = static_cast<std::uint8_t>(code);
  if (extended && scan_code >= scan::kF1 && scan_code <= scan::kF10) return Action::kNothing;
  const std::span<const Binding> bindings =
      extended ? std::span<const Binding>(kExtendedKeys) : std::span<const Binding>(kOrdinaryKeys);
  for (const Binding& binding : bindings) {
    if (binding.code == code) return binding.action;
  }
  return extended ? Action::kBell : Action::kType;
}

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
    if (key.empty()) return result_;
    switch (ActionOf(key)) {
      case Action::kType:
        Type(key[0]);
        break;
      case Action::kEnter:
        e_.insert = false;
        result_.enter = true;
        break;
      case Action::kBackspace:
        Backspace();
        break;
      case Action::kDelete:
        if (e_.pos < e_.line.size()) {
          e_.line.erase(e_.pos, 1);
          Changed(e_.pos);
        }
        break;
      case Action::kLeft:
        if (e_.pos > 0) --e_.pos;
        e_.insert = false;
        break;
      case Action::kRight:
        Right();
        break;
      case Action::kHome:
        e_.pos = 0;
        e_.insert = false;
        break;
      case Action::kEnd:
        e_.pos = e_.line.size();
        e_.insert = false;
        break;
      case Action::kWordLeft:
        while (e_.pos > 0 && !IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
        while (e_.pos > 0 && IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
        e_.insert = false;
        break;
      case Action::kWordRight:
        while (e_.pos < e_.line.size() && IsWordChar(e_.line[e_.pos])) ++e_.pos;
        while (e_.pos < e_.line.size() && !IsWordChar(e_.line[e_.pos])) ++e_.pos;
        e_.insert = false;
        break;
      case Action::kDeleteToEnd:
        if (e_.pos < e_.line.size()) {
          e_.line.erase(e_.pos);
          Changed(e_.pos);
        }
        e_.insert = false;
        break;
      case Action::kClear:
        if (!e_.line.empty()) Changed(0);
        e_.line.clear();
        e_.pos = 0;
        e_.insert = false;
        break;
      case Action::kToggleInsert:
        e_.insert = !e_.insert;
        break;
      case Action::kTab:
        do {
          if (!Type(' ')) break;
        } while (e_.pos % kTabWidth != 0);
        break;
      case Action::kOverwrite:
        e_.insert = false;
        break;
      case Action::kNothing:
        break;
      case Action::kBreak:
        result_.brk = true;
        break;
      case Action::kBell:
        result_.bell = true;
        break;
    }
    return result_;
  }

 private:
  void Changed(std::size_t from) {
    result_.changed_from = std::min(result_.changed_from.value_or(from), from);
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

  // At the start of a non-empty line it deletes the character at the position.
  void Backspace() {
    if (e_.pos > 0) {
      --e_.pos;
    } else if (e_.line.empty()) {
      return;
    }
    e_.line.erase(e_.pos, 1);
    Changed(e_.pos);
  }

  // At the end of the line it appends a blank.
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

std::string ReadLine(Console& console, SourcePlace where) {
  Edit edit;
  LineView view(console.screen(), console.CurrentAttribute());
  while (true) {
    const std::string key =
        console.WaitKey(edit.insert ? CursorShape::kBlock : CursorShape::kUnderline, where);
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

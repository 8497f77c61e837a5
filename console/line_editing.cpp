#include "console/line_editing.h"

#include <algorithm>
#include <span>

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
// would claim row 25, which belongs to the rest of the system, so it is refused. Ctrl+Z's
// code 26 ends a file for the game, so that a line holding it would cut the file short:
// it types nothing.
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
    {CtrlKey('Z'), Action::kBell},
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

class Editing {
 public:
  explicit Editing(LineEdit& edit) : e_(edit) {}

  KeyEffect Apply(std::string_view key) {
    if (key.empty()) return result_;
    switch (ActionOf(key)) {
      case Action::kType:
        Type(key[0]);
        break;
      case Action::kEnter:
        Enter();
        break;
      case Action::kBackspace:
        Backspace();
        break;
      case Action::kDelete:
        Delete();
        break;
      case Action::kLeft:
        Left();
        break;
      case Action::kRight:
        Right();
        break;
      case Action::kHome:
        Home();
        break;
      case Action::kEnd:
        End();
        break;
      case Action::kWordLeft:
        WordLeft();
        break;
      case Action::kWordRight:
        WordRight();
        break;
      case Action::kDeleteToEnd:
        DeleteToEnd();
        break;
      case Action::kClear:
        Clear();
        break;
      case Action::kToggleInsert:
        ToggleInsert();
        break;
      case Action::kTab:
        Tab();
        break;
      case Action::kOverwrite:
        Overwrite();
        break;
      case Action::kNothing:
        break;
      case Action::kBreak:
        Break();
        break;
      case Action::kBell:
        Bell();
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
      Bell();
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

  void Enter() {
    e_.insert = false;
    result_.enter = true;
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
        Bell();
        return;
      }
      e_.line += ' ';
      Changed(e_.pos);
    }
    ++e_.pos;
  }

  void Delete() {
    if (e_.pos >= e_.line.size()) return;
    e_.line.erase(e_.pos, 1);
    Changed(e_.pos);
  }

  void Left() {
    if (e_.pos > 0) --e_.pos;
    e_.insert = false;
  }

  void Home() {
    e_.pos = 0;
    e_.insert = false;
  }

  void End() {
    e_.pos = e_.line.size();
    e_.insert = false;
  }

  // Past the separators left of the position, then to the start of that word.
  void WordLeft() {
    while (e_.pos > 0 && !IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
    while (e_.pos > 0 && IsWordChar(e_.line[e_.pos - 1])) --e_.pos;
    e_.insert = false;
  }

  // Past the rest of the word and the separators after it.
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

  void Clear() {
    if (!e_.line.empty()) Changed(0);
    e_.line.clear();
    e_.pos = 0;
    e_.insert = false;
  }

  // Blanks up to the next multiple of 8 from the start of the line, as far as the line has room.
  void Tab() {
    do {
      if (!Type(' ')) break;
    } while (e_.pos % kTabWidth != 0);
  }

  void ToggleInsert() { e_.insert = !e_.insert; }
  void Overwrite() { e_.insert = false; }
  void Break() { result_.brk = true; }
  void Bell() { result_.bell = true; }

  LineEdit& e_;
  KeyEffect result_;
};

}  // namespace

bool IsTypedCharacter(char c) {
  // A lone code 0 begins an extended key.
  return c != '\0' && ActionOf(std::string_view(&c, 1)) == Action::kType;
}

KeyEffect ApplyKey(LineEdit& edit, std::string_view key) { return Editing(edit).Apply(key); }

}  // namespace vellicor

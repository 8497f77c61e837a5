#include "console/key_decoder.h"

#include <map>

#include "console/ascii_case.h"
#include "console/codepage437.h"
#include "console/scan_codes.h"
#include "console/utf8.h"

namespace vellicor {

namespace {

constexpr char kEsc = 0x1B;

// The modifier parameter of xterm and its kin: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8).
Mod XtermMod(int parameter) {
  const int bits = parameter - 1;
  return OneModifier({.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0});
}

// Keys that xterm, VTE, konsole, kitty, alacritty, tmux and screen send as CSI or SS3 with a
// final letter (cursor keys in normal and application mode; PF1-PF4 as F1-F4).
struct FinalKey {
  char final;
  Scans scans;
};
constexpr FinalKey kCursorFinals[] = {{'A', kUp},   {'B', kDown}, {'C', kRight},
                                      {'D', kLeft}, {'H', kHome}, {'F', kEnd}};
constexpr FinalKey kPfFinals[] = {
    {'P', FunctionKey(1)}, {'Q', FunctionKey(2)}, {'R', FunctionKey(3)}, {'S', FunctionKey(4)}};

// Keys of the VT220 editing and function keypads, CSI number ~, as xterm, screen, tmux,
// rxvt, PuTTY and the Linux console send them (Home and End: 1 and 4 on the VT220 road, 7
// and 8 on rxvt; F1-F4 as 11-14 on rxvt and PuTTY).
struct NumberKey {
  int number;
  Scans scans;
};
constexpr NumberKey kTildeKeys[] = {
    {1, kHome},
    {2, kIns},
    {3, kDel},
    {4, kEnd},
    {5, kPgUp},
    {6, kPgDn},
    {7, kHome},
    {8, kEnd},
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, kF11},
    {24, kF12},
};

// rxvt sends Shift+F3 to Shift+F10 as F13 to F20. Its Shift+F1 and Shift+F2 (F11, F12)
// cannot be told from xterm's F11 and F12, which they stay.
constexpr NumberKey kRxvtShiftedF[] = {
    {25, FunctionKey(3)}, {26, FunctionKey(4)}, {28, FunctionKey(5)}, {29, FunctionKey(6)},
    {31, FunctionKey(7)}, {32, FunctionKey(8)}, {33, FunctionKey(9)}, {34, FunctionKey(10)},
};

// rxvt's shifted (CSI a-d) and Ctrl (SS3 a-d) cursor keys.
constexpr FinalKey kRxvtArrows[] = {{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};

// The Linux console's F1-F5: CSI [ A to CSI [ E.
constexpr FinalKey kLinuxF[] = {{'A', FunctionKey(1)},
                                {'B', FunctionKey(2)},
                                {'C', FunctionKey(3)},
                                {'D', FunctionKey(4)},
                                {'E', FunctionKey(5)}};

using SequenceTable = std::map<std::string, std::string, std::less<>>;

// Every family in one table. Where two families send the same bytes for different keys, the
// family added first keeps them.
class TableBuilder {
 public:
  void Add(const std::string& bytes, const Scans& scans, Mod mod) {
    table_.emplace(bytes, ExtendedKey(ScanWith(scans, mod)));
  }
  void AddText(const std::string& bytes, const std::string& key) { table_.emplace(bytes, key); }
  SequenceTable Take() { return std::move(table_); }

 private:
  SequenceTable table_;
};

const std::string kCsi = "\x1b[";
const std::string kSs3 = "\x1bO";

void AddXtermFamily(TableBuilder& t) {
  for (const auto& k : kCursorFinals) {
    t.Add(kCsi + k.final, k.scans, Mod::kNone);
    t.Add(kSs3 + k.final, k.scans, Mod::kNone);
  }
  for (const auto& k : kPfFinals) t.Add(kSs3 + k.final, k.scans, Mod::kNone);
  for (int m = 2; m <= 16; ++m) {
    const std::string p = std::to_string(m);
    for (const auto& k : kCursorFinals) t.Add(kCsi + "1;" + p + k.final, k.scans, XtermMod(m));
    for (const auto& k : kPfFinals) {
      t.Add(kCsi + "1;" + p + k.final, k.scans, XtermMod(m));
      t.Add(kSs3 + p + k.final, k.scans, XtermMod(m));  // older xterm and konsole
    }
  }
  t.AddText(kCsi + "Z", ExtendedKey(scan::kShiftTab));
}

void AddVt220Family(TableBuilder& t) {
  for (const auto& k : kTildeKeys) {
    const std::string n = std::to_string(k.number);
    t.Add(kCsi + n + "~", k.scans, Mod::kNone);
    for (int m = 2; m <= 16; ++m)
      t.Add(kCsi + n + ";" + std::to_string(m) + "~", k.scans, XtermMod(m));
  }
}

void AddRxvtFamily(TableBuilder& t) {
  for (const auto& k : kTildeKeys) {
    const std::string n = std::to_string(k.number);
    t.Add(kCsi + n + "$", k.scans, Mod::kShift);
    t.Add(kCsi + n + "^", k.scans, Mod::kCtrl);
    t.Add(kCsi + n + "@", k.scans, Mod::kCtrl);  // Ctrl+Shift
  }
  for (const auto& k : kRxvtShiftedF)
    t.Add(kCsi + std::to_string(k.number) + "~", k.scans, Mod::kShift);
  for (const auto& k : kRxvtArrows) {
    t.Add(kCsi + k.final, k.scans, Mod::kShift);
    t.Add(kSs3 + k.final, k.scans, Mod::kCtrl);
  }
}

void AddLinuxConsole(TableBuilder& t) {
  for (const auto& k : kLinuxF) t.Add(kCsi + "[" + k.final, k.scans, Mod::kNone);
}

const SequenceTable& Sequences() {
  static const SequenceTable table = [] {
    TableBuilder t;
    AddXtermFamily(t);
    AddVt220Family(t);
    AddRxvtFamily(t);
    AddLinuxConsole(t);
    return t.Take();
  }();
  return table;
}

// Alt and a letter or digit, by the PC's scan codes.
// What one step of decoding found at the start of the pending bytes.
struct Step {
  enum class Kind { kKey, kDrop, kNeedMore };
  Kind kind = Kind::kDrop;
  std::size_t length = 0;  // bytes used (kKey, kDrop)
  DecodedKey key;          // kKey
  bool timed = false;      // kNeedMore: decided by the time when no more bytes come
  bool skip_rest = false;  // kDrop: an overlong sequence; its rest is dropped as it comes
};

Step KeyStep(std::size_t length, std::string key) {
  return Step{Step::Kind::kKey, length, DecodedKey{std::move(key), false}, false};
}
Step RefusedStep(std::size_t length) {
  return Step{Step::Kind::kKey, length, DecodedKey{"", true}, false};
}
Step DropStep(std::size_t length) { return Step{Step::Kind::kDrop, length, {}, false}; }
Step NeedMore(bool timed) { return Step{Step::Kind::kNeedMore, 0, {}, timed}; }
Step DropOverlong(std::size_t length) { return Step{Step::Kind::kDrop, length, {}, false, true}; }

constexpr std::size_t kLongestSequence = 32;

bool IsParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Whether Esc [ or Esc O that has waited past the Esc time is continued by `next`: a byte of
// the parameters, or a final byte that leads to a key of the table. Any other final byte is
// a key typed after Alt+[ or Alt+O, and is read as one.
bool ContinuesLate(std::string_view begun, char next) {
  if (!IsFinal(static_cast<unsigned char>(next))) return true;
  const std::string longer = std::string(begun) + next;
  const auto& table = Sequences();
  const auto found = table.lower_bound(longer);
  return found != table.end() && found->first.starts_with(longer);
}

Step CompleteSequence(std::string_view s, std::size_t length) {
  const auto& table = Sequences();
  const auto found = table.find(s.substr(0, length));
  if (found == table.end()) return DropStep(length);
  return KeyStep(length, found->second);
}

// CSI: parameters, intermediates, a final byte; rxvt ends shifted keys with "$" and the
// Linux console puts "[" before its F1-F5.
Step CsiStep(std::string_view s, bool time_is_up) {
  std::size_t i = 2;
  if (i < s.size() && s[i] == '[') {
    if (s.size() < 4) return NeedMore(false);
    if (!IsFinal(s[3])) return DropStep(3);
    return CompleteSequence(s, 4);
  }
  while (i < s.size() && IsParameter(s[i])) ++i;
  if (i < s.size() && s[i] == '$') return CompleteSequence(s, i + 1);
  while (i < s.size() && IsIntermediate(s[i])) ++i;
  if (i == s.size()) {
    if (i > kLongestSequence) return DropOverlong(i);
    if (i == 2 && time_is_up) return DropStep(2);  // Alt+[ is no key of ours
    // Begun: over a slow link its rest may come late, so it waits as long as any sequence.
    return NeedMore(false);
  }
  if (!IsFinal(s[i])) return DropStep(i);  // broken off by a byte that cannot belong to it
  return CompleteSequence(s, i + 1);
}

Step Ss3Step(std::string_view s, bool time_is_up) {
  std::size_t i = 2;
  while (i < s.size() && IsParameter(s[i])) ++i;
  if (i == s.size()) {
    if (i > kLongestSequence) return DropOverlong(i);
    if (i == 2 && time_is_up) return KeyStep(2, ExtendedKey(*AltScan('o')));
    return NeedMore(false);
  }
  if (!IsFinal(s[i])) return DropStep(i);
  return CompleteSequence(s, i + 1);
}

Step Utf8Step(std::string_view s, bool time_is_up) {
  const Utf8Sequence sequence = DecodeUtf8(s);
  if (sequence.kind == Utf8Sequence::Kind::kIncomplete)
    // Begun: over a slow link its rest may come late, as a sequence's may.
    return time_is_up ? RefusedStep(sequence.length) : NeedMore(false);
  if (sequence.kind == Utf8Sequence::Kind::kRefused) return RefusedStep(sequence.length);
  const auto byte = UnicodeToCp437(sequence.code_point);
  if (!byte) return RefusedStep(sequence.length);
  return KeyStep(sequence.length, std::string(1, static_cast<char>(*byte)));
}

Step PlainStep(std::string_view s, bool utf8, bool time_is_up) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == 0x7F) return KeyStep(1, std::string(1, kBackspaceKey));
  if (c == 0) return KeyStep(1, ExtendedKey(scan::kCtrlAt));
  if (c < 0x80) return KeyStep(1, std::string(1, static_cast<char>(c)));
  if (!utf8) return RefusedStep(1);
  return Utf8Step(s, time_is_up);
}

Step EscStep(std::string_view s, bool utf8, bool time_is_up) {
  if (s.size() == 1) return time_is_up ? KeyStep(1, std::string(1, kEscKey)) : NeedMore(true);
  const auto next = static_cast<unsigned char>(s[1]);
  if (next == '[') return CsiStep(s, time_is_up);
  if (next == 'O') return Ss3Step(s, time_is_up);
  if (next == kEsc) {
    // Esc in front of a sequence is Alt with that key (rxvt): no key of ours.
    if (s.size() == 2) return time_is_up ? KeyStep(1, std::string(1, kEscKey)) : NeedMore(true);
    if (s[2] == '[' || s[2] == 'O') {
      Step inner = EscStep(s.substr(1), utf8, time_is_up);
      if (inner.kind == Step::Kind::kNeedMore) return inner;
      return DropStep(1 + inner.length);
    }
    return KeyStep(1, std::string(1, kEscKey));  // Esc typed twice
  }
  if (next == 0x7F || next == 0x08) return KeyStep(2, ExtendedKey(scan::kAltBackspace));
  if (next == '\r') return KeyStep(2, ExtendedKey(scan::kAltEnter));
  if (next == '\t') return KeyStep(2, ExtendedKey(scan::kAltTab));
  if (next < 0x20)
    return KeyStep(1, std::string(1, kEscKey));  // Esc, then a control key of its own
  if (next < 0x7F) {
    const auto scan = AltScan(static_cast<char>(next));
    if (!scan) return DropStep(2);
    return KeyStep(2, ExtendedKey(*scan));
  }
  // Alt and a character above ASCII: no key of ours; the character goes with it.
  Step inner = PlainStep(s.substr(1), utf8, time_is_up);
  if (inner.kind == Step::Kind::kNeedMore) return inner;
  return DropStep(1 + inner.length);
}

}  // namespace

void KeyDecoder::Decode(bool time_is_up, Clock::time_point now, std::vector<DecodedKey>& out) {
  std::size_t used = 0;
  pending_is_timed_ = false;
  // The rest of an overlong sequence that never came is given up like any sequence.
  if (skipping_ && time_is_up && pending_.empty()) skipping_ = false;
  while (skipping_ && used < pending_.size()) {
    const auto c = static_cast<unsigned char>(pending_[used]);
    if (IsParameter(c) || IsIntermediate(c)) {
      ++used;
    } else {
      if (IsFinal(c)) ++used;
      skipping_ = false;
    }
  }
  while (used < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(used);
    const Step step =
        rest[0] == kEsc ? EscStep(rest, utf8_, time_is_up) : PlainStep(rest, utf8_, time_is_up);
    if (step.kind == Step::Kind::kNeedMore) {
      if (time_is_up && !step.timed) {
        // Silent past the sequence's time: what was begun is dropped whole.
        used = pending_.size();
        break;
      }
      pending_is_timed_ = step.timed;
      break;
    }
    if (step.kind == Step::Kind::kKey) out.push_back(step.key);
    used += step.length;
    skipping_ = step.skip_rest;
  }
  if (used > 0) {
    pending_.erase(0, used);
    // What remains came no earlier than now's bytes: it gets its full time.
    pending_since_ = now;
  }
}

std::vector<DecodedKey> KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  std::vector<DecodedKey> out;
  if (const auto deadline = Deadline(); deadline && now >= *deadline) Decode(true, now, out);
  if (bytes.empty()) return out;
  if ((pending_ == kCsi || pending_ == kSs3) && now - pending_since_ >= kEscTimeout &&
      !ContinuesLate(pending_, bytes.front())) {
    Decode(true, now, out);
  }
  if (pending_.empty()) pending_since_ = now;
  last_byte_at_ = now;
  pending_.append(bytes);
  Decode(false, now, out);
  return out;
}

std::vector<DecodedKey> KeyDecoder::Expire(Clock::time_point now) {
  std::vector<DecodedKey> out;
  if (const auto deadline = Deadline(); deadline && now >= *deadline) Decode(true, now, out);
  return out;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (pending_.empty() && !skipping_) return std::nullopt;
  if (pending_is_timed_) return pending_since_ + kEscTimeout;
  return last_byte_at_ + kSequenceTimeout;
}

}  // namespace vellicor

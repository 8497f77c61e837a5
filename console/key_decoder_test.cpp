/*
 * Feeds KeyDecoder byte strings as terminals send them and compares the key texts that come out.
 * The table tests go through RunCases and DecodeReads, which give every case a fresh decoder, feed
 * its reads in order and then let all waiting time run out. The later tests call Feed, Deadline
 * and Expire themselves, because their results hang on the gaps between reads. Time is only
 * simulated: each time point is counted from the clock's zero and passed in, so nothing sleeps.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

// Takes an int so that the tables can hold plain numbers; the cast keeps eight bits, so a number
// must lie in 0 to 255.
std::string E(int scan) { return ExtendedKey(static_cast<std::uint8_t>(scan)); }
// Cannot be mistaken for typed input: those six characters typed would come out as six keys.
const std::string kBell = "<bell>";

// A refused entry becomes the marker whatever its key field holds, so that field goes unchecked
// for refused presses.
std::vector<std::string> Texts(const std::vector<DecodedKey>& keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.push_back(k.refused ? kBell : k.key);
  return out;
}

// The reads come 1 ms apart (well inside the Esc time); then time runs out for everything.
std::vector<std::string> DecodeReads(const std::vector<std::string>& reads, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  Clock::time_point t{};
  std::vector<DecodedKey> keys;
  for (const auto& read : reads) {
    for (auto& k : decoder.Feed(read, t)) keys.push_back(k);
    t += milliseconds(1);
  }
  // By now t is 1 ms past the last read, so this falls 501 ms after the last byte, beyond both
  // timeouts. This one call must settle everything still pending.
  for (auto& k : decoder.Expire(t + KeyDecoder::kSequenceTimeout)) keys.push_back(k);
  return Texts(keys);
}

// Each string in `reads` is one Feed call; `keys` is the output of all of them plus the final
// Expire. An empty `keys` means that the bytes vanish without even a bell.
struct Case {
  const char* what;
  std::vector<std::string> reads;
  std::vector<std::string> keys;
};

// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the trace names the
// case that failed.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeReads(c.reads), c.keys);
  }
}

// Expected bytes are code page 437, where e acute is 0x82. The section sign has 0x15 there, the
// code of Ctrl+U, so it is refused. Literals are split as in "\x80" "a" because a hex escape would
// swallow a following hex digit, and NUL needs the counted string constructor because a plain
// literal would end at it. A well-formed but invalid character rings once, whereas 0xc0 can begin
// nothing, so it and the byte after it ring separately.
TEST(KeyDecoderTest, OrdinaryKeys) {
  RunCases({
      {"letters", {"ab"}, {"a", "b"}},
      {"Enter is CR", {"\r"}, {"\r"}},
      {"Ctrl+J is LF", {"\n"}, {"\n"}},
      {"DEL is Backspace", {"\x7f"}, {"\x08"}},
      {"Ctrl+H is Backspace", {"\x08"}, {"\x08"}},
      {"Tab", {"\t"}, {"\t"}},
      {"Ctrl+C is a key", {"\x03"}, {"\x03"}},
      {"Ctrl+\\ is a key", {"\x1c"}, {"\x1c"}},
      {"Ctrl+S and Ctrl+Q are keys", {"\x13\x11"}, {"\x13", "\x11"}},
      {"Ctrl+Space", {std::string(1, '\0')}, {E(3)}},
      {"e acute", {"\xc3\xa9"}, {"\x82"}},
      {"n tilde and pound", {"\xc3\xb1\xc2\xa3"}, {"\xa4", "\x9c"}},
      {"shade block", {"\xe2\x96\x91"}, {"\xb0"}},
      {"euro sign is refused", {"\xe2\x82\xac"}, {kBell}},
      {"section sign is refused, not Ctrl+U", {"\xc2\xa7"}, {kBell}},
      {"emoji is refused", {"\xf0\x9f\x98\x80"}, {kBell}},
      {"stray continuation byte",
       {"\x80"
        "a"},
       {kBell, "a"}},
      {"overlong form", {"\xc0\xaf"}, {kBell, kBell}},
      // E acute and a shade block written with one byte more than they need.
      {"overlong three-byte form",
       {"\xe0\x83\xa9"
        "a"},
       {kBell, "a"}},
      {"overlong four-byte form",
       {"\xf0\x82\x96\x91"
        "a"},
       {kBell, "a"}},
      {"surrogate",
       {"\xed\xa0\x80"
        "a"},
       {kBell, "a"}},
      {"last surrogate",
       {"\xed\xbf\xbf"
        "a"},
       {kBell, "a"}},
      {"beyond the last code point",
       {"\xf4\x90\x80\x80"
        "a"},
       {kBell, "a"}},
      {"broken character then a letter",
       {"\xc3"
        "a"},
       {kBell, "a"}},
  });
}

// Here 0xe9 is refused although Latin-1 has e acute there, and the letter behind it still arrives.
TEST(KeyDecoderTest, BytesAbove127OutsideUtf8AreRefused) {
  EXPECT_EQ(DecodeReads({"\xe9"
                         "a"},
                        false),
            (std::vector<std::string>{kBell, "a"}));
}

// The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 7 is 1+2+4, Ctrl and Alt. Ctrl
// outranks Alt, and Alt outranks Shift. Shift changes function keys (F1 59 becomes 84) but leaves
// arrows as they are. The numbers before the tilde have gaps, F5 being 15 and F6 17, while the
// expected codes run on from 63 to 64.
TEST(KeyDecoderTest, XtermAndKin) {
  RunCases({
      {"Up", {"\x1b[A"}, {E(72)}},
      {"Down", {"\x1b[B"}, {E(80)}},
      {"Right", {"\x1b[C"}, {E(77)}},
      {"Left", {"\x1b[D"}, {E(75)}},
      {"Home", {"\x1b[H"}, {E(71)}},
      {"End", {"\x1b[F"}, {E(79)}},
      {"Up, application mode", {"\x1bOA"}, {E(72)}},
      {"Left, application mode", {"\x1bOD"}, {E(75)}},
      {"Home, application mode", {"\x1bOH"}, {E(71)}},
      {"End, application mode", {"\x1bOF"}, {E(79)}},
      {"Ins", {"\x1b[2~"}, {E(82)}},
      {"Del", {"\x1b[3~"}, {E(83)}},
      {"PgUp", {"\x1b[5~"}, {E(73)}},
      {"PgDn", {"\x1b[6~"}, {E(81)}},
      {"Ctrl+Left", {"\x1b[1;5D"}, {E(115)}},
      {"Ctrl+Right", {"\x1b[1;5C"}, {E(116)}},
      {"Ctrl+End", {"\x1b[1;5F"}, {E(117)}},
      {"Ctrl+Home", {"\x1b[1;5H"}, {E(119)}},
      {"Ctrl+PgDn", {"\x1b[6;5~"}, {E(118)}},
      {"Ctrl+PgUp", {"\x1b[5;5~"}, {E(132)}},
      {"Ctrl+Shift+Left counts as Ctrl", {"\x1b[1;6D"}, {E(115)}},
      {"Shift+Up is Up", {"\x1b[1;2A"}, {E(72)}},
      {"Alt+Left", {"\x1b[1;3D"}, {E(155)}},
      // Ctrl and Alt together (parameter 7) count as Ctrl, with Shift too (8).
      {"Ctrl+Alt+Left counts as Ctrl", {"\x1b[1;7D"}, {E(115)}},
      {"Ctrl+Alt+Shift+Right counts as Ctrl", {"\x1b[1;8C"}, {E(116)}},
      {"Ctrl+Alt+F1 counts as Ctrl", {"\x1b[1;7P"}, {E(94)}},
      {"Ctrl+Alt+Del counts as Ctrl", {"\x1b[3;7~"}, {E(147)}},
      // Alt and Shift (parameter 4) count as Alt.
      {"Alt+Shift+Up counts as Alt", {"\x1b[1;4A"}, {E(152)}},
      {"F1", {"\x1bOP"}, {E(59)}},
      {"F4", {"\x1bOS"}, {E(62)}},
      {"F5", {"\x1b[15~"}, {E(63)}},
      {"F6", {"\x1b[17~"}, {E(64)}},
      {"F10", {"\x1b[21~"}, {E(68)}},
      {"F11", {"\x1b[23~"}, {E(133)}},
      {"F12", {"\x1b[24~"}, {E(134)}},
      {"Shift+F1", {"\x1b[1;2P"}, {E(84)}},
      {"Shift+F1, older form", {"\x1bO2P"}, {E(84)}},
      {"Ctrl+F1", {"\x1b[1;5P"}, {E(94)}},
      {"Alt+F1", {"\x1b[1;3P"}, {E(104)}},
      {"Shift+F10", {"\x1b[21;2~"}, {E(93)}},
      {"Ctrl+F10", {"\x1b[21;5~"}, {E(103)}},
      {"Alt+F10", {"\x1b[21;3~"}, {E(113)}},
      {"Shift+F11", {"\x1b[23;2~"}, {E(135)}},
      {"Shift+F12", {"\x1b[24;2~"}, {E(136)}},
      {"Ctrl+F11", {"\x1b[23;5~"}, {E(137)}},
      {"Ctrl+F12", {"\x1b[24;5~"}, {E(138)}},
      {"Alt+F11", {"\x1b[23;3~"}, {E(139)}},
      {"Alt+F12", {"\x1b[24;3~"}, {E(140)}},
      {"Shift+Tab", {"\x1b[Z"}, {E(15)}},
  });
}

// With a final tilde the first parameter names the key, so "1;5~" is Ctrl+Home; with a final
// letter, as in "1;5D", the letter names it and the 1 is mere filler.
TEST(KeyDecoderTest, Vt220ScreenAndTmux) {
  RunCases({
      {"Home", {"\x1b[1~"}, {E(71)}},
      {"End", {"\x1b[4~"}, {E(79)}},
      {"Ctrl+Home, tmux", {"\x1b[1;5~"}, {E(119)}},
      {"F1", {"\x1b[11~"}, {E(59)}},
      {"F2", {"\x1b[12~"}, {E(60)}},
      {"F3", {"\x1b[13~"}, {E(61)}},
      {"F4", {"\x1b[14~"}, {E(62)}},
      {"F7", {"\x1b[18~"}, {E(65)}},
      {"F8", {"\x1b[19~"}, {E(66)}},
      {"F9", {"\x1b[20~"}, {E(67)}},
  });
}

// The modifier sits in the final byte instead of a parameter: ^ is Ctrl, $ Shift and @ both, so
// "8^" is Ctrl+End. Lower-case arrow letters mean Shift after Esc [ but Ctrl after Esc O, so
// neither the letter's case nor the introducer may be ignored.
TEST(KeyDecoderTest, RxvtAndUrxvt) {
  RunCases({
      {"Home", {"\x1b[7~"}, {E(71)}},        {"End", {"\x1b[8~"}, {E(79)}},
      {"Shift+Up", {"\x1b[a"}, {E(72)}},     {"Shift+Left", {"\x1b[d"}, {E(75)}},
      {"Ctrl+Up", {"\x1bOa"}, {E(141)}},     {"Ctrl+Down", {"\x1bOb"}, {E(145)}},
      {"Ctrl+Right", {"\x1bOc"}, {E(116)}},  {"Ctrl+Left", {"\x1bOd"}, {E(115)}},
      {"Ctrl+Home", {"\x1b[7^"}, {E(119)}},  {"Ctrl+End", {"\x1b[8^"}, {E(117)}},
      {"Ctrl+PgUp", {"\x1b[5^"}, {E(132)}},  {"Ctrl+PgDn", {"\x1b[6^"}, {E(118)}},
      {"Ctrl+Del", {"\x1b[3^"}, {E(147)}},   {"Shift+Ins", {"\x1b[2$"}, {E(82)}},
      {"Shift+Home", {"\x1b[7$"}, {E(71)}},  {"Ctrl+Shift+End", {"\x1b[8@"}, {E(117)}},
      {"Ctrl+F1", {"\x1b[11^"}, {E(94)}},    {"Ctrl+F10", {"\x1b[21^"}, {E(103)}},
      {"Ctrl+F12", {"\x1b[24^"}, {E(138)}},  {"Shift+F3", {"\x1b[25~"}, {E(86)}},
      {"Shift+F10", {"\x1b[34~"}, {E(93)}},  {"Shift+F11", {"\x1b[23$"}, {E(135)}},
      {"Shift+F12", {"\x1b[24$"}, {E(136)}},
  });
}

// The second [ would normally end a CSI sequence; here one more letter must be taken, or the A of
// F1 would come out as typed text.
TEST(KeyDecoderTest, LinuxConsole) {
  RunCases({
      {"F1", {"\x1b[[A"}, {E(59)}},
      {"F3", {"\x1b[[C"}, {E(61)}},
      {"F5", {"\x1b[[E"}, {E(63)}},
      {"F6", {"\x1b[17~"}, {E(64)}},
      {"Home", {"\x1b[1~"}, {E(71)}},
  });
}

// Letter codes follow keyboard position, not the alphabet, and ignore Shift. A combination without
// a code is swallowed whole, both bytes of e acute included, while Ctrl+C after Esc stays a key of
// its own.
TEST(KeyDecoderTest, AltKeys) {
  RunCases({
      {"Alt+Q", {"\x1bq"}, {E(16)}},
      {"Alt+P, shifted", {"\x1bP"}, {E(25)}},
      {"Alt+A",
       {"\x1b"
        "a"},
       {E(30)}},
      {"Alt+L", {"\x1bl"}, {E(38)}},
      {"Alt+Z", {"\x1bz"}, {E(44)}},
      {"Alt+M", {"\x1bm"}, {E(50)}},
      {"Alt+1",
       {"\x1b"
        "1"},
       {E(120)}},
      {"Alt+9",
       {"\x1b"
        "9"},
       {E(128)}},
      {"Alt+0",
       {"\x1b"
        "0"},
       {E(129)}},
      {"Alt+Backspace", {"\x1b\x7f"}, {E(14)}},
      {"Alt+Enter", {"\x1b\r"}, {E(28)}},
      {"Alt+comma is no key", {"\x1b,x"}, {"x"}},
      {"Alt+e acute is no key", {"\x1b\xc3\xa9x"}, {"x"}},
      {"Alt+Up (rxvt) is no key", {"\x1b\x1b[Ax"}, {"x"}},
      {"Esc then Ctrl+C", {"\x1b\x03"}, {"\x1b", "\x03"}},
  });
}

// Where a read ends must not change the result, so unfinished bytes have to survive from one Feed
// to the next.
TEST(KeyDecoderTest, SplitReads) {
  RunCases({
      {"CSI split three ways", {"\x1b[", "1;5", "D"}, {E(115)}},
      {"Esc alone, then the rest", {"\x1b", "[A"}, {E(72)}},
      {"SS3 split", {"\x1b", "O", "P"}, {E(59)}},
      {"Linux F-key split", {"\x1b[", "[", "B"}, {E(60)}},
      {"UTF-8 split", {"\xc3", "\xa9"}, {"\x82"}},
      {"three-byte character split", {"\xe2", "\x96", "\x91"}, {"\xb0"}},
      {"sequence, then a letter in the same read", {"\x1b[2~x"}, {E(82), "x"}},
      {"two sequences in one read", {"\x1b[A\x1b[B"}, {E(72), E(80)}},
      {"Alt+letter split", {"\x1b", "x"}, {E(45)}},
  });
}

// Nothing follows these bytes, so time decides them. Esc O falls back to Alt+O, but Esc [ has no
// such key and yields nothing.
TEST(KeyDecoderTest, LoneEscAndTimeouts) {
  RunCases({
      {"lone Esc", {"\x1b"}, {"\x1b"}},
      {"Esc twice", {"\x1b\x1b"}, {"\x1b", "\x1b"}},
      {"Esc and O, nothing more, is Alt+O", {"\x1bO"}, {E(24)}},
      {"Esc and [, nothing more, is dropped", {"\x1b["}, {}},
      {"broken character at the end", {"\xc3"}, {kBell}},
  });
}

// Leaked bytes such as "99~" would land in the program as typed answers. Enter or Esc inside a
// sequence drops the part before it and is itself still read; an overlong sequence is skipped
// across reads up to its final byte.
TEST(KeyDecoderTest, UnknownAndBrokenSequencesNeverBecomeTypedText) {
  RunCases({
      {"unknown tilde key", {"\x1b[99~"}, {}},
      {"unknown final",
       {"\x1b[1;5X"
        "a"},
       {"a"}},
      {"focus report", {"\x1b[I"}, {}},
      {"paste markers", {"\x1b[200~hi\x1b[201~"}, {"h", "i"}},
      {"cut off by Enter", {"\x1b[12\r"}, {"\r"}},
      {"cut off by Esc", {"\x1b[1;\x1b[A"}, {E(72)}},
      {"unknown SS3",
       {"\x1bOz"
        "b"},
       {"b"}},
      {"DECSCUSR-like reply", {"\x1b[2 q"}, {}},
      {"overlong, one read", {"\x1b[" + std::string(60, '1') + "~k"}, {"k"}},
      {"overlong, several reads",
       {"\x1b[" + std::string(40, '1'), std::string(40, '2'), ";5~k"},
       {"k"}},
  });
}

TEST(KeyDecoderTest, EscWaitsForItsTimeAndNoLonger) {
  KeyDecoder decoder(true);
  const Clock::time_point t0{};
  EXPECT_TRUE(decoder.Feed("\x1b", t0).empty());
  // Must stop the test on failure, as the next line dereferences the optional.
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), t0 + KeyDecoder::kEscTimeout);
  EXPECT_TRUE(decoder.Expire(t0 + milliseconds(39)).empty());
  // The limit is inclusive: 39 ms leaves the Esc pending, 40 ms decides it.
  EXPECT_EQ(Texts(decoder.Expire(t0 + milliseconds(40))), std::vector<std::string>{"\x1b"});
  EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(KeyDecoderTest, LetterAfterTheEscTimeIsNoAltKey) {
  struct TimedCase {
    const char* what;
    int gap_ms;
    std::vector<std::string> keys;
  };
  const TimedCase cases[] = {
      {"quick: Alt+X", 10, {E(45)}},
      {"slow, Expire not called in between: Esc, then x", 50, {"\x1b", "x"}},
  };
  // In the 50 ms case the second Feed must itself notice that the Esc has expired before it looks
  // at the x.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(true);
    const Clock::time_point t0{};
    auto keys = decoder.Feed("\x1b", t0);
    for (auto& k : decoder.Feed("x", t0 + milliseconds(c.gap_ms))) keys.push_back(k);
    EXPECT_EQ(Texts(keys), c.keys);
  }
}

TEST(KeyDecoderTest, WhatWaitsOnTimeAndHowLong) {
  struct WaitCase {
    const char* what;
    std::string bytes;
    std::optional<milliseconds> waits;
  };
  const WaitCase cases[] = {
      {"Esc", "\x1b", KeyDecoder::kEscTimeout},
      {"Esc [ has begun a sequence", "\x1b[", KeyDecoder::kSequenceTimeout},
      {"Esc O has begun a sequence", "\x1bO", KeyDecoder::kSequenceTimeout},
      {"half a character has begun it", "\xc3", KeyDecoder::kSequenceTimeout},
      {"a started CSI waits for its end", "\x1b[1;5", KeyDecoder::kSequenceTimeout},
      {"the rest of an overlong sequence", "\x1b[" + std::string(40, '1'),
       KeyDecoder::kSequenceTimeout},
      {"nothing pending", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(true);
    const Clock::time_point t0{};
    decoder.Feed(c.bytes, t0);
    if (c.waits) {
      // An empty optional compares unequal to a time point, so a missing deadline fails here
      // without being dereferenced.
      EXPECT_EQ(decoder.Deadline(), t0 + *c.waits);
    } else {
      EXPECT_FALSE(decoder.Deadline().has_value());
    }
  }
}

TEST(KeyDecoderTest, ASequenceCutShortIsDroppedAfterItsSilenceAndWhatFollowsIsRead) {
  struct Read {
    // Counted from the start of the case, not from the previous read.
    int at_ms;
    std::string bytes;
  };
  struct TimedCase {
    const char* what;
    std::vector<Read> reads;
    bool expire_between;  // the terminal's wait ended at each deadline
    std::vector<std::string> keys;
  };
  // Silence counts, not total length: reads at 0, 400 and 800 ms still make one key, but 400 to
  // 901 is 501 ms and drops the sequence. The 40 ms limit also matters after Esc O: an x after 10
  // ms belongs to an unknown sequence, while after 100 ms it gives Alt+O and then x.
  const TimedCase cases[] = {
      {"Esc [ 1, keys a second later", {{0, "\x1b[1"}, {1000, "ab"}}, false, {"a", "b"}},
      {"the same, woken at the deadline", {{0, "\x1b[1"}, {1000, "ab"}}, true, {"a", "b"}},
      {"slow but never silent that long: the key",
       {{0, "\x1b[1"}, {400, ";"}, {800, "5D"}},
       false,
       {E(115)}},
      {"the time runs from the last byte", {{0, "\x1b[1"}, {400, ";"}, {901, "x"}}, false, {"x"}},
      {"just within the time", {{0, "\x1b[2"}, {499, "~"}}, false, {E(82)}},
      {"behind a second Esc", {{0, "\x1b\x1b[1"}, {1000, "q"}}, false, {"q"}},
      // Cut right after its first two bytes, as a slow remote link may: still one key.
      {"Esc [, the rest 100 ms later", {{0, "\x1b["}, {100, "1;5D"}}, true, {E(115)}},
      {"Esc [, then 3~ 100 ms later", {{0, "\x1b["}, {100, "3~"}}, true, {E(83)}},
      {"Esc [, then A 100 ms later", {{0, "\x1b["}, {100, "A"}}, true, {E(72)}},
      {"Esc O, then A 100 ms later", {{0, "\x1bO"}, {100, "A"}}, true, {E(72)}},
      {"Esc [ silent past the time is dropped", {{0, "\x1b["}, {600, "ab"}}, true, {"a", "b"}},
      {"Esc O silent past the time is Alt+O", {{0, "\x1bO"}, {600, "ab"}}, true, {E(24), "a", "b"}},
      {"a lone Esc keeps its short time", {{0, "\x1b"}, {100, "[A"}}, true, {"\x1b", "[", "A"}},
      // A late byte that leads to no key: Alt+O or Alt+[ was typed, and then that key.
      {"Alt+O, then x 100 ms later", {{0, "\x1bO"}, {100, "xy"}}, true, {E(24), "x", "y"}},
      {"Alt+[, then x 100 ms later", {{0, "\x1b["}, {100, "x"}}, true, {"x"}},
      {"Alt+O, then x at once is no key", {{0, "\x1bO"}, {10, "x"}}, true, {}},
      {"the rest of an overlong sequence",
       {{0, "\x1b[" + std::string(40, '1')}, {1000, "k"}},
       false,
       {"k"}},
      // A character's bytes over a slow link: they too wait as long as a sequence's.
      {"a character's second byte 60 ms later", {{0, "\xc3"}, {60, "\xa9"}}, true, {"\x82"}},
      {"a character's bytes 400 ms apart",
       {{0, "\xe2"}, {400, "\x96"}, {800, "\x91"}},
       true,
       {"\xb0"}},
      {"a character silent past the time rings once, and what follows is read",
       {{0, "\xc3"}, {600, "ab"}},
       true,
       {kBell, "a", "b"}},
      {"a character silent past the time, not woken in between",
       {{0, "\xc3"}, {600, "\xa9"}},
       false,
       {kBell, kBell}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(true);
    std::vector<DecodedKey> keys;
    for (const auto& read : c.reads) {
      const Clock::time_point at = Clock::time_point{} + milliseconds(read.at_ms);
      if (c.expire_between) {
        // Acts as the terminal's wait loop: deadlines up to and including the read's time are
        // served first, each at its own moment. It ends only because Expire clears or moves the
        // deadline.
        while (const auto deadline = decoder.Deadline()) {
          if (*deadline > at) break;
          for (auto& k : decoder.Expire(*deadline)) keys.push_back(k);
        }
      }
      for (auto& k : decoder.Feed(read.bytes, at)) keys.push_back(k);
    }
    EXPECT_EQ(Texts(keys), c.keys);
    // No closing Expire happens here, so bytes left waiting after the last read fail the case.
    EXPECT_FALSE(decoder.Deadline().has_value());
  }
}

}  // namespace
}  // namespace vellicor

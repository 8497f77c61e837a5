/*
 * Turns raw bytes into text fit for a message, either shortened or with the bytes that cannot be
 * shown written as escapes. The two Shown functions share the escape and the test for control
 * bytes, and differ in how they read bytes from 0x80 up.
 */
#include "banks/shown_text.h"

#include <cstdint>

#include "console/codepage437.h"
#include "console/formatted.h"
#include "console/utf8.h"

namespace vellicor {

namespace {

void AppendEscaped(unsigned char byte, std::string& out) {
  char text[8];
  FormatInto(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
  out += text;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string Excerpt(std::string_view text) {
  // Counted in bytes: a text of 41 comes back as its first 40 and "...".
  constexpr std::size_t kMost = 40;
  if (text.size() <= kMost) return std::string(text);
  return std::string(text.substr(0, kMost)).append("...");
}

std::string ShownUtf8(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    const Utf8Sequence sequence = DecodeUtf8(bytes);
    // A control byte is valid UTF-8, so it needs its own test. After a bad sequence only one byte
    // is escaped, and decoding starts again at the next.
    if (sequence.kind != Utf8Sequence::Kind::kCharacter || IsControl(byte)) {
      AppendEscaped(byte, shown);
      bytes.remove_prefix(1);
      continue;
    }
    shown.append(bytes.substr(0, sequence.length));
    bytes.remove_prefix(sequence.length);
  }
  return shown;
}

std::string ShownFileBytes(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControl(byte)) {
      AppendEscaped(byte, shown);
    } else if (byte < 0x80) {
      shown += c;
    } else {
      AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), shown);
    }
  }
  return shown;
}

}  // namespace vellicor

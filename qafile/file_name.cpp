#include "qafile/file_name.h"

#include <algorithm>
#include <iterator>

#include "console/ascii_case.h"

namespace vellicor {

namespace {

// The text without its last `count` characters, or the empty text when it is that short.
std::string_view WithoutLast(std::string_view text, std::size_t count) {
  return text.substr(0, text.size() - std::min(text.size(), count));
}

// Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
std::string Joined(std::string_view front, std::string_view back) {
  std::string text(front);
  text.append(back);
  return text;
}

bool IsNameCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The names that the PC takes for its devices whatever the extension: a file of such a name
// could be neither converted nor copied nor deleted there.
constexpr std::string_view kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsDeviceName(std::string_view upper_name) {
  return std::find(std::begin(kDeviceNames), std::end(kDeviceNames), upper_name) !=
         std::end(kDeviceNames);
}

}  // namespace

std::string QaFileName(std::string_view base) { return Joined(base, kQaFileExtension); }

std::string QaFilePattern() { return Joined("*", kQaFileExtension); }

std::string ListedName(std::string_view file_name) {
  return std::string(WithoutLast(file_name, kQaFileExtension.size()));
}

std::string GameFileName(std::string_view qa_file_name) {
  return Joined(WithoutLast(qa_file_name, kGameFileEnding.size()), kGameFileEnding);
}

namespace {

// A name's fault: `length` is its count of characters; with `beyond_ascii` a byte beyond ASCII
// (a part of a character of another script) counts as a letter.
NameFault FaultOf(std::string_view name, std::size_t length, bool beyond_ascii) {
  if (name.empty()) return NameFault::kEmpty;
  if (length > kMaxNameLength) return NameFault::kTooLong;
  const std::string upper = UpperAscii(std::string(name));
  const auto allowed = [&](char c) {
    return IsNameCharacter(c) || (beyond_ascii && static_cast<unsigned char>(c) >= 0x80);
  };
  if (!std::all_of(upper.begin(), upper.end(), allowed)) return NameFault::kBadCharacter;
  if (IsDeviceName(upper)) return NameFault::kDeviceName;
  return NameFault::kNone;
}

}  // namespace

NameFault FaultOfName(std::string_view typed) {
  // Blanks count as characters: the lengths are tested on the name as typed.
  return FaultOf(typed, typed.size(), false);
}

bool HasQaFileExtension(std::string_view file_name) {
  return EndsWithIgnoringCase(file_name, kQaFileExtension);
}

namespace {

std::string_view BaseName(std::string_view file_name) {
  if (file_name.size() > kQaFileExtension.size() && HasQaFileExtension(file_name))
    file_name.remove_suffix(kQaFileExtension.size());
  return file_name;
}

}  // namespace

NameFault FaultOfQaFileName(std::string_view file_name) { return FaultOfName(BaseName(file_name)); }

NameFault FaultOfConvertedName(std::string_view file_name) {
  const std::string_view base = BaseName(file_name);
  // Counted in characters: a UTF-8 continuation byte begins none.
  const auto characters =
      static_cast<std::size_t>(std::count_if(base.begin(), base.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      }));
  return FaultOf(base, characters, true);
}

std::optional<std::string> QaFileNameOf(std::string_view given) {
  if (FaultOfQaFileName(given) != NameFault::kNone) return std::nullopt;
  return QaFileName(UpperAscii(std::string(BaseName(given))));
}

}  // namespace vellicor

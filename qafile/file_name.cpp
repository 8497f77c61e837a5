#include "qafile/file_name.h"

#include <algorithm>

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

}  // namespace

std::string QaFileName(std::string_view base) { return Joined(base, kQaFileExtension); }

std::string QaFilePattern() { return Joined("*", kQaFileExtension); }

std::string ListedName(std::string_view file_name) {
  return std::string(WithoutLast(file_name, kQaFileExtension.size()));
}

std::string GameFileName(std::string_view qa_file_name) {
  return Joined(WithoutLast(qa_file_name, kGameFileEnding.size()), kGameFileEnding);
}

}  // namespace vellicor

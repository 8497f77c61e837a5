#include "qafile/file_name.h"

#include <algorithm>

#include "console/ascii_case.h"

namespace vellicor {

namespace {

bool IsNameCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

}  // namespace

NameFault FaultOfName(std::string_view typed) {
  // Blanks count as characters: the lengths are tested on the name as typed.
  if (typed.empty()) return NameFault::kEmpty;
  if (typed.size() > kMaxNameLength) return NameFault::kTooLong;
  const std::string name = UpperAscii(std::string(typed));
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return NameFault::kBadCharacter;
  return NameFault::kNone;
}

std::string QuestionFileName(std::string_view typed) {
  return UpperAscii(std::string(typed)) + std::string(kQuestionFileExtension);
}

std::optional<std::string> QuestionFileNameOf(std::string_view given) {
  const std::size_t extension = kQuestionFileExtension.size();
  if (given.size() > extension &&
      EqualsIgnoringCase(given.substr(given.size() - extension), kQuestionFileExtension))
    given.remove_suffix(extension);
  if (FaultOfName(given) != NameFault::kNone) return std::nullopt;
  return QuestionFileName(given);
}

}  // namespace vellicor

#pragma once

// The name of a question file: the typed name, 1 to 8 letters or digits, upper-cased, with
// ".TTF" appended.

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

inline constexpr std::size_t kMaxNameLength = 8;
inline constexpr std::string_view kQuestionFileExtension = ".TTF";

// What is wrong with a typed name, in the order the name is tested.
enum class NameFault { kNone, kEmpty, kTooLong, kBadCharacter };
NameFault FaultOfName(std::string_view typed);

// The file name for a typed name without a fault.
std::string QuestionFileName(std::string_view typed);

// The file name for a name given with or without its extension, or nothing when the name
// has a fault.
std::optional<std::string> QuestionFileNameOf(std::string_view given);

}  // namespace vellicor

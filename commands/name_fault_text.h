#pragma once

// Why a name given for a question file is refused, in the words of the new-file screen's
// reasons.

#include <string_view>

#include "qafile/file_name.h"

namespace vellicor {

constexpr std::string_view NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kDeviceName:
      return "the computer keeps that name for a device";
    case NameFault::kEmpty:
    case NameFault::kTooLong:
    case NameFault::kBadCharacter:
    case NameFault::kNone:
      break;
  }
  return "1 to 8 letters or digits";
}

}  // namespace vellicor

#pragma once

// A question of the file written as GIFT, so that the GIFT reader gives the same question back:
// the comment goes as the right answer's feedback, and what GIFT reads as markup is escaped.

#include <optional>
#include <string>

#include "qafile/entry_buffers.h"

namespace vellicor {

// Appends the question on one line and a blank line after it; or, leaving `out` as it was,
// says why GIFT cannot hold it as it is.
std::optional<std::string> AppendGiftQuestion(const EntryBuffers& question, std::string& out);

}  // namespace vellicor

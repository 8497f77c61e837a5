#pragma once

// The question file written as a JSON bank for scripts: the array's start, each question as
// one object on a line of its own, the array's end. Read back it gives the same file.

#include <string>
#include <string_view>

#include "qafile/entry_buffers.h"

namespace vellicor {

inline constexpr std::string_view kJsonBankStart = "[\n";
inline constexpr std::string_view kJsonBankEnd = "\n]\n";

// Appends the question's object, after a comma unless it is the first.
void AppendJsonQuestion(const EntryBuffers& question, bool first, std::string& out);

}  // namespace vellicor

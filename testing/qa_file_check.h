#pragma once

#include <string>
#include <string_view>

namespace vellicor::testing {

// What is wrong with a question-and-answer file's bytes, or the empty text when they are a
// header (title line, author line) followed by whole question records: every line ended by
// CR LF, none longer than 80 characters, each record with at most 9 question lines, 2 to 9
// answers numbered from 1, one correct-answer line and 1 to 16 comment lines. A line whose
// text reads like a prefix is taken either way, as the writer leaves such text as typed.
std::string QaFileProblem(std::string_view bytes);

}  // namespace vellicor::testing

#pragma once

// The question file written as Moodle XML, which the question bank imports: a <quiz> of
// multiple-choice questions with one right answer, the comment as the general feedback, every
// text as plain text. Read back it gives the same file.

#include <optional>
#include <string>
#include <string_view>

#include "qafile/entry_buffers.h"

namespace vellicor {

inline constexpr std::string_view kMoodleStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
inline constexpr std::string_view kMoodleEnd = "</quiz>\n";

// Appends the question's element; the problem when the question cannot stand there.
std::optional<std::string> AppendMoodleQuestion(const EntryBuffers& question, std::string& out);

}  // namespace vellicor

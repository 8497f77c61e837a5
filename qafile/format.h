#pragma once

// The question-and-answer file: the one place that knows how its lines are formed from
// what was typed and how they reach the file. Every character is one byte, kept as typed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "qafile/entry_buffers.h"

namespace vellicor {

inline constexpr int kFileChannel = 2;
inline constexpr std::size_t kTextLimit = 78;    // title, author, question and comment texts
inline constexpr std::size_t kAnswerLimit = 77;  // answer texts, behind their two-character prefix

// A typed title, author, question or comment line cut to its first 78 characters.
std::string CutText(std::string_view typed);

std::string TitleLine(std::string_view typed);   // "t>" and the cut title
std::string AuthorLine(std::string_view typed);  // "b>" and the cut name

// The prefix put in front of slot 1 at the end of the question and the comment stages.
std::string FirstQuestionLine(std::string_view line);  // "q>" and the line
std::string FirstCommentLine(std::string_view line);   // "c>" and the line

// The character that stands for the number n: code 48 + n.
char DigitOf(int n);
// Answer number k: its digit, ">" and the typed answer cut to its first 77 characters.
std::string AnswerLine(int k, std::string_view typed);
// What the entry screen shows in front of answer k: its digit and a blank.
std::string AnswerLabel(int k);

// "a>" and the character of code 48 + the number rounded half to even, or nothing when that
// code lies outside 32 to 255: a control character would break the lines of the file, and
// codes beyond 255 are no character at all.
std::optional<std::string> CorrectAnswerLineFor(float number);

// A stored line with its two prefix characters taken off, as the review shows it.
std::string_view TextOf(std::string_view line);
// An answer line as the review shows it: the digit, a blank and the answer text.
std::string ShownAnswer(std::string_view line);

// The lines of one question record, in file order.
std::vector<std::string> RecordLines(const EntryBuffers& entry);

// Creates the file (or empties it) with exactly its title line and author line.
void WriteHeader(Console& console, const std::string& file_name, std::string_view title_line,
                 std::string_view author_line);
// Appends one question record at the end of the file.
void AppendRecord(Console& console, const std::string& file_name, const EntryBuffers& entry);

}  // namespace vellicor

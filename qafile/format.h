#pragma once

// The question-and-answer file: the one place that knows how its lines are formed from
// what was typed and how they reach the file. Every character is one byte, kept as typed.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/channels.h"
#include "console/console.h"
#include "qafile/entry_buffers.h"

namespace vellicor {

inline constexpr int kFileChannel = 2;
inline constexpr std::size_t kTextLimit = 78;    // title, author, question and comment texts
inline constexpr std::size_t kAnswerLimit = 77;  // answer texts, behind their two-character prefix
inline constexpr std::size_t kPrefixLength = 2;
inline constexpr int kMaxQuestionLines = 9;
inline constexpr int kMinAnswers = 2;
inline constexpr int kMaxAnswers = 9;
inline constexpr int kMaxCommentLines = 16;
// Every line ends so; a DOS editor may leave an end-of-file mark (kEndOfFileMark) behind the
// last one.
inline constexpr std::string_view kLineEnd = "\r\n";

// A typed title, author, question or comment line cut to its first 78 characters.
std::string CutText(std::string_view typed);

std::string TitleLine(std::string_view typed);   // "t>" and the cut title
std::string AuthorLine(std::string_view typed);  // "b>" and the cut name

// The prefix put in front of slot 1 at the end of the question and the comment stages.
std::string FirstQuestionLine(std::string_view line);  // "q>" and the line
std::string FirstCommentLine(std::string_view line);   // "c>" and the line
// The same prefixes put in front of the line where it stands, which keeps its storage.
void PrefixFirstQuestionLine(std::string& line);
void PrefixFirstCommentLine(std::string& line);

// The character that stands for the number n: code 48 + n.
char DigitOf(int n);
// Answer number k: its digit, ">" and the typed answer cut to its first 77 characters.
std::string AnswerLine(int k, std::string_view typed);
// Answer k's line with no text yet, made in `line`'s own storage: AnswerLine(k, "").
void StartAnswerLine(int k, std::string& line);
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

// What a line of the file begins with. A text line has no prefix of its own: a further
// question or comment line, or a text that only looks like a prefix where none can stand.
enum class LineStart {
  kTitle,
  kAuthor,
  kFirstQuestion,
  kAnswer,
  kCorrectAnswer,
  kFirstComment,
  kText
};
LineStart StartOf(std::string_view line);
// Whether the line begins as answer k does: its digit and ">".
bool IsAnswerLine(std::string_view line, int k);
// The number of an answer line: its first character's code less 48.
int AnswerNumberOf(std::string_view line);
// The number a correct-answer line names: its character's code less 48.
int NamedAnswerOf(std::string_view line);

// A byte the screens can put into a line: one typed into the line editor, but never a line
// end or an end-of-file mark.
bool IsFileCharacter(char c);
// The same answer for every byte, for readers that ask it of each byte of a file.
const std::array<bool, 256>& FileCharacters();

// Each line of one question record, in file order. An empty first question line leaves the
// question without lines: slot 1 holds "q>" alone, and the record starts with its first answer.
template <typename Take>
void ForEachRecordLine(const EntryBuffers& entry, Take take) {
  for (int i = 1; i <= static_cast<int>(entry.QuestionCount); ++i) take(entry.QuestionLines[i]);
  for (int k = 1; k <= static_cast<int>(entry.AnswerCount); ++k) take(entry.AnswerLines[k]);
  take(entry.CorrectAnswerLine);
  for (int c = 1; c <= static_cast<int>(entry.CommentCount); ++c) take(entry.CommentLines[c]);
}
// The same lines gathered.
std::vector<std::string> RecordLines(const EntryBuffers& entry);

// Creates the file with exactly its title line and author line, in place of one of its name
// when `replace` (the user said so); without it a file of the name is never replaced, and the
// answer is false when one appeared meanwhile (nothing is written then).
bool WriteHeader(Console& console, const std::string& file_name, std::string_view title_line,
                 std::string_view author_line, bool replace);
// Appends one question record at the end of the file.
void AppendRecord(Console& console, const std::string& file_name, const EntryBuffers& entry);

}  // namespace vellicor

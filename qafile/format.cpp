/*
 * Turns typed text into the lines of a question file, tells from a line's beginning what it is,
 * and writes the lines out. Forming and reading share the same prefixes and the code 48, so a
 * change to either reaches both sides. WriteHeader makes the file with its first two lines in one
 * go, and AppendRecord later adds one question at a time, in the order that ForEachRecordLine
 * gives.
 */
#include "qafile/format.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/line_editing.h"

namespace vellicor {

namespace {

// Each prefix must stay kPrefixLength characters long, since TextOf and NamedAnswerOf skip that
// many without looking at them.
constexpr std::string_view kTitlePrefix = "t>";
constexpr std::string_view kAuthorPrefix = "b>";
constexpr std::string_view kQuestionPrefix = "q>";
constexpr std::string_view kCorrectAnswerPrefix = "a>";
constexpr std::string_view kCommentPrefix = "c>";
constexpr char kAnswerMark = '>';
constexpr int kDigitZero = 48;

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

std::string Prefixed(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += text;
  return line;
}

}  // namespace

std::string CutText(std::string_view typed) { return std::string(typed.substr(0, kTextLimit)); }

std::string TitleLine(std::string_view typed) { return Prefixed(kTitlePrefix, CutText(typed)); }

std::string AuthorLine(std::string_view typed) { return Prefixed(kAuthorPrefix, CutText(typed)); }

std::string FirstQuestionLine(std::string_view line) { return Prefixed(kQuestionPrefix, line); }

std::string FirstCommentLine(std::string_view line) { return Prefixed(kCommentPrefix, line); }

void PrefixFirstQuestionLine(std::string& line) { line.insert(0, kQuestionPrefix); }

void PrefixFirstCommentLine(std::string& line) { line.insert(0, kCommentPrefix); }

// Gives a digit only for 0 to 9; 10 gives ":", the character of code 58.
char DigitOf(int n) { return static_cast<char>(kDigitZero + n); }

std::string AnswerLine(int k, std::string_view typed) {
  // The array has no closing null, so its length has to be passed along.
  const char prefix[] = {DigitOf(k), kAnswerMark};
  return Prefixed(std::string_view(prefix, kPrefixLength), typed.substr(0, kAnswerLimit));
}

void StartAnswerLine(int k, std::string& line) {
  const char prefix[] = {DigitOf(k), kAnswerMark};
  line.assign(prefix, kPrefixLength);
}

// The braces make a string of these two characters.
std::string AnswerLabel(int k) { return {DigitOf(k), ' '}; }

std::optional<std::string> CorrectAnswerLineFor(float number) {
  // Under the default rounding mode a half goes to the even neighbour: 2.5 becomes 2, code 50,
  // "2", while 3.5 becomes 4, code 52.
  const double code = kDigitZero + static_cast<double>(std::nearbyint(number));
  // Written so that a value that is no number at all fails as well.
  if (!(code >= 32 && code <= 255)) return std::nullopt;
  // Converted only after the range test, as a double outside the target type's range has no
  // defined result.
  const char character = static_cast<char>(static_cast<unsigned char>(code));
  return Prefixed(kCorrectAnswerPrefix, std::string_view(&character, 1));
}

// Judges by the line alone: a further comment line typed as "q>not a question" gives
// kFirstQuestion, so a caller has to weigh where the line stands. "0>" is text, as answers start
// at 1.
LineStart StartOf(std::string_view line) {
  if (StartsWith(line, kTitlePrefix)) return LineStart::kTitle;
  if (StartsWith(line, kAuthorPrefix)) return LineStart::kAuthor;
  if (StartsWith(line, kQuestionPrefix)) return LineStart::kFirstQuestion;
  if (StartsWith(line, kCorrectAnswerPrefix)) return LineStart::kCorrectAnswer;
  if (StartsWith(line, kCommentPrefix)) return LineStart::kFirstComment;
  for (int k = 1; k <= kMaxAnswers; ++k) {
    if (IsAnswerLine(line, k)) return LineStart::kAnswer;
  }
  return LineStart::kText;
}

bool IsAnswerLine(std::string_view line, int k) {
  return line.size() >= kPrefixLength && line[0] == DigitOf(k) && line[1] == kAnswerMark;
}

// The line must not be empty, for its first character is read untested.
int AnswerNumberOf(std::string_view line) {
  return static_cast<unsigned char>(line[0]) - kDigitZero;
}

// "a>:" gives 58 - 48 = 10 and "a> " gives -16, so a negative number can also come from a stored
// character. The -1 for a line with nothing behind its prefix is also what "/" (code 47) gives.
int NamedAnswerOf(std::string_view line) {
  return line.size() > kPrefixLength ? static_cast<unsigned char>(line[kPrefixLength]) - kDigitZero
                                     : -1;
}

const std::array<bool, 256>& FileCharacters() {
  // Filled once, at the first call; later calls only look up.
  static const std::array<bool, 256> kFileCharacters = [] {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) {
      const char byte = static_cast<char>(code);
      table[code] = byte != kEndOfFileMark && IsTypedCharacter(byte);
    }
    return table;
  }();
  return kFileCharacters;
}

// Without the cast a byte above 127 would be a negative index where char is signed.
bool IsFileCharacter(char c) { return FileCharacters()[static_cast<unsigned char>(c)]; }

std::string_view TextOf(std::string_view line) {
  // The position is held within the line because substr throws for one beyond the end.
  return line.substr(std::min(line.size(), kPrefixLength));
}

std::string ShownAnswer(std::string_view line) {
  std::string shown(line.substr(0, 1));
  shown += ' ';
  shown += TextOf(line);
  return shown;
}

std::vector<std::string> RecordLines(const EntryBuffers& entry) {
  std::vector<std::string> lines;
  ForEachRecordLine(entry, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

bool WriteHeader(Console& console, const std::string& file_name, std::string_view title_line,
                 std::string_view author_line, bool replace) {
  // The file appears with its header or not at all, and a file of its name stays whole until
  // then: an empty file would later be taken up as a saved file and get records without a
  // header.
  std::string header(title_line);
  // The author line is ended as well, so that the first record appended starts on a line of its
  // own.
  header += kLineEnd;
  header += author_line;
  header += kLineEnd;
  return console.WriteWholeFile(file_name, header, replace);
}

void AppendRecord(Console& console, const std::string& file_name, const EntryBuffers& entry) {
  console.OpenForAppend(kFileChannel, file_name);
  // The correct-answer line is written even when all the counts are 0, since it has no count.
  for (const std::string& line : RecordLines(entry)) console.WriteLine(kFileChannel, line);
  console.CloseFile(kFileChannel);
}

}  // namespace vellicor

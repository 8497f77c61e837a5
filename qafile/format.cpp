#include "qafile/format.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr std::string_view kTitlePrefix = "t>";
constexpr std::string_view kAuthorPrefix = "b>";
constexpr std::string_view kQuestionPrefix = "q>";
constexpr std::string_view kCorrectAnswerPrefix = "a>";
constexpr std::string_view kCommentPrefix = "c>";
constexpr char kAnswerMark = '>';
constexpr std::size_t kPrefixLength = 2;
constexpr int kDigitZero = 48;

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

char DigitOf(int n) { return static_cast<char>(kDigitZero + n); }

std::string AnswerLine(int k, std::string_view typed) {
  const char prefix[] = {DigitOf(k), kAnswerMark};
  return Prefixed(std::string_view(prefix, kPrefixLength), typed.substr(0, kAnswerLimit));
}

std::string AnswerLabel(int k) { return {DigitOf(k), ' '}; }

std::optional<std::string> CorrectAnswerLineFor(float number) {
  const double code = kDigitZero + static_cast<double>(std::nearbyint(number));
  // Written so that a value that is no number at all fails as well.
  if (!(code >= 32 && code <= 255)) return std::nullopt;
  const char character = static_cast<char>(static_cast<unsigned char>(code));
  return Prefixed(kCorrectAnswerPrefix, std::string_view(&character, 1));
}

std::string_view TextOf(std::string_view line) {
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
  // An empty first question line leaves the question without lines: slot 1 holds "q>"
  // alone, and the record starts with its first answer.
  for (int i = 1; i <= static_cast<int>(entry.QuestionCount); ++i)
    lines.push_back(entry.QuestionLines[i]);
  for (int k = 1; k <= static_cast<int>(entry.AnswerCount); ++k)
    lines.push_back(entry.AnswerLines[k]);
  lines.push_back(entry.CorrectAnswerLine);
  for (int c = 1; c <= static_cast<int>(entry.CommentCount); ++c)
    lines.push_back(entry.CommentLines[c]);
  return lines;
}

void WriteHeader(Console& console, const std::string& file_name, std::string_view title_line,
                 std::string_view author_line) {
  try {
    console.OpenForOutput(kFileChannel, file_name);
    console.WriteLine(kFileChannel, title_line);
    console.WriteLine(kFileChannel, author_line);
    console.CloseFile(kFileChannel);
  } catch (const RunError&) {
    // A header that could not be written leaves the file cut back to nothing; an empty file
    // would later be taken up as a saved file and get records without a header.
    console.DeleteIfEmpty(file_name);
    throw;
  }
}

void AppendRecord(Console& console, const std::string& file_name, const EntryBuffers& entry) {
  console.OpenForAppend(kFileChannel, file_name);
  for (const std::string& line : RecordLines(entry)) console.WriteLine(kFileChannel, line);
  console.CloseFile(kFileChannel);
}

}  // namespace vellicor

#include "qafile/format.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/line_editing.h"

namespace vellicor {

namespace {

constexpr std::string_view kTitlePrefix = "t>";
constexpr std::string_view kAuthorPrefix = "b>";
constexpr std::string_view kQuestionPrefix = "q>";
constexpr std::string_view kCorrectAnswerPrefix = "a>";
constexpr std::string_view kCommentPrefix = "c>";
constexpr char kAnswerMark = '>';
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

void PrefixFirstQuestionLine(std::string& line) { line.insert(0, kQuestionPrefix); }

void PrefixFirstCommentLine(std::string& line) { line.insert(0, kCommentPrefix); }

char DigitOf(int n) { return static_cast<char>(kDigitZero + n); }

std::string AnswerLine(int k, std::string_view typed) {
  const char prefix[] = {DigitOf(k), kAnswerMark};
  return Prefixed(std::string_view(prefix, kPrefixLength), typed.substr(0, kAnswerLimit));
}

void StartAnswerLine(int k, std::string& line) {
  const char prefix[] = {DigitOf(k), kAnswerMark};
  line.assign(prefix, kPrefixLength);
}

std::string AnswerLabel(int k) { return {DigitOf(k), ' '}; }

std::optional<std::string> CorrectAnswerLineFor(float number) {
  const double code = kDigitZero + static_cast<double>(std::nearbyint(number));
  // Written so that a value that is no number at all fails as well.
  if (!(code >= 32 && code <= 255)) return std::nullopt;
  const char character = static_cast<char>(static_cast<unsigned char>(code));
  return Prefixed(kCorrectAnswerPrefix, std::string_view(&character, 1));
}

LineStart StartOf(std::string_view line) {
  if (line.starts_with(kTitlePrefix)) return LineStart::kTitle;
  if (line.starts_with(kAuthorPrefix)) return LineStart::kAuthor;
  if (line.starts_with(kQuestionPrefix)) return LineStart::kFirstQuestion;
  if (line.starts_with(kCorrectAnswerPrefix)) return LineStart::kCorrectAnswer;
  if (line.starts_with(kCommentPrefix)) return LineStart::kFirstComment;
  for (int k = 1; k <= kMaxAnswers; ++k) {
    if (IsAnswerLine(line, k)) return LineStart::kAnswer;
  }
  return LineStart::kText;
}

bool IsAnswerLine(std::string_view line, int k) {
  return line.size() >= kPrefixLength && line[0] == DigitOf(k) && line[1] == kAnswerMark;
}

int AnswerNumberOf(std::string_view line) {
  return static_cast<unsigned char>(line[0]) - kDigitZero;
}

int NamedAnswerOf(std::string_view line) {
  return line.size() > kPrefixLength ? static_cast<unsigned char>(line[kPrefixLength]) - kDigitZero
                                     : -1;
}

const std::array<bool, 256>& FileCharacters() {
  static const std::array<bool, 256> kFileCharacters = [] {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) {
      table[code] = IsTypedCharacter(static_cast<char>(code));
    }
    return table;
  }();
  return kFileCharacters;
}

bool IsFileCharacter(char c) { return FileCharacters()[static_cast<unsigned char>(c)]; }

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
  ForEachRecordLine(entry, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

}  // namespace vellicor

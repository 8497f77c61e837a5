/*
 * Checks bytes in two passes. The first cuts them into lines and checks line ends and lengths; the
 * second feeds the lines after the two header lines to Step, which works as a state machine with
 * several states alive at once. That is needed because the text of a question or comment line may
 * look like the start of another part, and which reading holds shows only in later lines. The
 * first problem found is returned.
 */
#include "testing/qa_file_check.h"

#include <set>
#include <utility>
#include <vector>

namespace vellicor::testing {

namespace {

// Counted in bytes without the CR LF: 80 passes, 81 does not.
constexpr std::size_t kMaxLine = 80;

// Where a record can stand after a line: the kind of the last line and how many of its kind
// came so far.
enum class Part { kStart, kQuestion, kAnswer, kCorrect, kComment };
using State = std::pair<Part, int>;

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// One digit is compared, so k must stay within 1 to 9; Step asks for count + 1 only while count is
// below 9.
bool IsAnswer(std::string_view line, int k) {
  return line.size() >= 2 && line[0] == static_cast<char>('0' + k) && line[1] == '>';
}

// Every state a record can be in after `line`, from `state`.
void Step(const State& state, std::string_view line, std::set<State>& next) {
  const auto [part, count] = state;
  // One comment line already makes a record whole, so after any comment line a new record may
  // begin.
  const bool record_may_start = part == Part::kStart || part == Part::kComment;
  if (record_may_start && StartsWith(line, "q>")) next.insert({Part::kQuestion, 1});
  // A record may also open with its first answer, without a question line.
  if ((record_may_start || part == Part::kQuestion) && IsAnswer(line, 1))
    next.insert({Part::kAnswer, 1});
  switch (part) {
    case Part::kStart:
      break;
    case Part::kCorrect:
      if (StartsWith(line, "c>")) next.insert({Part::kComment, 1});
      break;
    case Part::kQuestion:
      if (count < 9) next.insert({Part::kQuestion, count + 1});
      break;
    case Part::kAnswer:
      if (count < 9 && IsAnswer(line, count + 1)) next.insert({Part::kAnswer, count + 1});
      // The correct-answer line is "a>" and one more character, and needs at least two answers
      // before it.
      if (count >= 2 && line.size() == 3 && StartsWith(line, "a>"))
        next.insert({Part::kCorrect, 1});
      break;
    case Part::kComment:
      if (count < 16) next.insert({Part::kComment, count + 1});
      break;
  }
}

}  // namespace

std::string QaFileProblem(std::string_view bytes) {
  if (bytes.empty()) return "empty file";
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    // Only the pair ends a line. A lone CR or LF stays inside the line, where the next loop finds
    // it.
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return "last line without CR LF";
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = " in line " + std::to_string(i + 1);
    if (line.find_first_of("\r\n") != std::string_view::npos) return "CR or LF inside" + where;
    if (line.size() > kMaxLine) return "line longer than 80" + where;
  }
  if (lines.size() < 2 || !StartsWith(lines[0], "t>") || !StartsWith(lines[1], "b>"))
    return "no header";
  std::set<State> states = {{Part::kStart, 0}};
  for (std::size_t i = 2; i < lines.size() && !states.empty(); ++i) {
    std::set<State> next;
    for (const State& state : states) Step(state, lines[i], next);
    // Readings that cannot take this line drop out here; the file fails once none is left.
    states = std::move(next);
    if (states.empty()) return "no record goes on with line " + std::to_string(i + 1);
  }
  for (const State& state : states) {
    // One reading that ends on a whole record is enough. A header with no records also passes, as
    // the start state is still there.
    if (state.first == Part::kStart || state.first == Part::kComment) return "";
  }
  return "the last record is not whole";
}

}  // namespace vellicor::testing

// Any bytes as a question file: the same records and problems however they are split, each
// record the very lines the file holds where it stands, and the file that the writer makes of
// its header and records read back to the same records, at their lines and without a problem.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qafile/format.h"
#include "qafile/reader.h"

namespace {

using vellicor::EntryBuffers;
using vellicor::FileProblem;
using vellicor::QaFileReader;

struct Record {
  std::vector<std::string> lines;
  int first_line = 0;
  bool operator==(const Record&) const = default;
};

struct Collected : QaFileReader::Handler {
  void Record(const EntryBuffers& record, int first_line) override {
    records.push_back({vellicor::RecordLines(record), first_line});
  }
  void Problem(const FileProblem& problem) override {
    problems.emplace_back(problem.line, problem.message);
  }
  bool operator==(const Collected& other) const {
    return records == other.records && problems == other.problems &&
           found_problem == other.found_problem;
  }

  std::vector<::Record> records;
  std::vector<std::pair<int, std::string>> problems;
  bool found_problem = false;
};

[[noreturn]] void Fail(const char* what, std::size_t size) {
  std::fprintf(stderr, "%s, for a question file of %zu bytes\n", what, size);
  std::abort();
}

template <typename NextPiece>
Collected Read(std::string_view file, NextPiece next_piece) {
  Collected collected;
  QaFileReader reader(collected);
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t piece = std::min(next_piece(at), file.size() - at);
    reader.Feed(file.substr(at, piece));
    at += piece;
  }
  reader.Finish();
  collected.found_problem = reader.FoundProblem();
  return collected;
}

// The file's lines, each without its line end; line n is lines[n - 1].
std::vector<std::string_view> LinesOf(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t end = std::min(file.find('\n'), file.size());
    std::string_view line = file.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    file.remove_prefix(std::min(end + 1, file.size()));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const Collected whole = Read(file, [&](std::size_t) { return file.size(); });
  if (!(Read(file, [](std::size_t) { return std::size_t{1}; }) == whole))
    Fail("one byte at a time gives other records or problems", size);
  const std::size_t step = size > 0 ? data[0] % 13 + 2 : 1;
  if (!(Read(file, [&](std::size_t at) { return step + at % 7; }) == whole))
    Fail("pieces of changing sizes give other records or problems", size);
  if (whole.found_problem != !whole.problems.empty())
    Fail("FoundProblem does not tell of the problems handed on", size);

  // A record without a problem is the lines of the file from its first one on, which follows
  // the header's line or lines (a missing title leaves the author line alone before it).
  const std::vector<std::string_view> lines = LinesOf(file);
  for (const Record& record : whole.records) {
    const std::size_t first = static_cast<std::size_t>(record.first_line) - 1;
    if (record.first_line < 2 || first + record.lines.size() > lines.size() ||
        !std::equal(record.lines.begin(), record.lines.end(), lines.begin() + first))
      Fail("a record that is not the lines of the file at its place", size);
  }

  // The header typed as the file's first two lines, less their prefixes, cut as typed.
  const auto typed = [&](std::size_t n) {
    std::string text;
    if (n < lines.size()) {
      for (const char c : lines[n].substr(std::min<std::size_t>(2, lines[n].size())))
        if (vellicor::IsFileCharacter(c)) text += c;
    }
    return text;
  };
  std::string written = vellicor::TitleLine(typed(0)) + std::string(vellicor::kLineEnd) +
                        vellicor::AuthorLine(typed(1)) + std::string(vellicor::kLineEnd);
  std::vector<Record> expected;
  int line = 3;
  for (const Record& record : whole.records) {
    expected.push_back({record.lines, line});
    for (const std::string& record_line : record.lines)
      written.append(record_line).append(vellicor::kLineEnd);
    line += static_cast<int>(record.lines.size());
  }
  const Collected back = Read(written, [&](std::size_t) { return written.size(); });
  if (!back.problems.empty()) Fail("the records written again read back with a problem", size);
  if (back.records != expected) Fail("the records written again read back otherwise", size);
  return 0;
}

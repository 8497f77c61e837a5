#pragma once

// The properties every bank reader keeps, checked on any input: the same questions and
// problems however the bank is split between reads (down to one byte at a time), and for a
// bank without problems, a question file that its own reader reads back without a problem
// and with the same records.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "banks/question_typing.h"
#include "qafile/format.h"
#include "qafile/reader.h"

namespace vellicor::fuzz {

struct Collected : BankHandler {
  void Question(const EntryBuffers& question) override { records.push_back(RecordLines(question)); }
  void Problem(int line, const std::string& message) override {
    problems.push_back(std::to_string(line) + ": " + message);
  }
  bool operator==(const Collected& other) const {
    return records == other.records && problems == other.problems;
  }

  std::vector<std::vector<std::string>> records;
  std::vector<std::string> problems;
};

struct ReadBack : QaFileReader::Handler {
  void Record(const EntryBuffers& record, int) override { records.push_back(RecordLines(record)); }
  void Problem(const FileProblem&) override { ++problems; }

  std::vector<std::vector<std::string>> records;
  int problems = 0;
};

[[noreturn]] inline void Fail(const char* what, std::size_t size) {
  std::fprintf(stderr, "%s, for a bank of %zu bytes\n", what, size);
  std::abort();
}

// Reads the bank whole, then in pieces of `step` bytes, then in pieces of changing sizes.
template <typename MakeReader>
void CheckSplits(const std::uint8_t* data, std::size_t size, MakeReader make_reader) {
  const std::string_view bank(reinterpret_cast<const char*>(data), size);
  const auto read = [&](auto next_piece) {
    Collected collected;
    auto reader = make_reader(collected);
    for (std::size_t at = 0; at < bank.size();) {
      const std::size_t piece = std::min(next_piece(at), bank.size() - at);
      reader->Feed(bank.substr(at, piece));
      at += piece;
    }
    reader->Finish();
    return collected;
  };
  const Collected whole = read([&](std::size_t) { return bank.size(); });
  if (!(read([](std::size_t) { return std::size_t{1}; }) == whole))
    Fail("one byte at a time gives other questions or problems", size);
  const std::size_t step = size > 0 ? data[0] % 13 + 2 : 1;
  if (!(read([&](std::size_t at) { return step + at % 7; }) == whole))
    Fail("pieces of changing sizes give other questions or problems", size);

  if (!whole.problems.empty()) return;
  std::string file =
      TitleLine("Fuzz") + std::string(kLineEnd) + AuthorLine("Fuzz") + std::string(kLineEnd);
  for (const std::vector<std::string>& record : whole.records) {
    for (const std::string& line : record) file.append(line).append(kLineEnd);
  }
  ReadBack back;
  QaFileReader reader(back);
  reader.Feed(file);
  reader.Finish();
  if (back.problems > 0) Fail("the question file of a sound bank reads back with a problem", size);
  if (back.records != whole.records) Fail("the question file reads back other records", size);
}

}  // namespace vellicor::fuzz

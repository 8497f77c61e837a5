#pragma once

// What a bank reader handed on, gathered for the tests: the question file's bytes of every
// question, and each problem as "LINE: message".

#include <string>
#include <string_view>
#include <vector>

#include "banks/question_typing.h"
#include "qafile/format.h"

namespace vellicor {

struct BankCollector : BankHandler {
  void Question(const EntryBuffers& question) override {
    ++questions;
    ForEachRecordLine(question, [&](const std::string& line) {
      file += line;
      file += kLineEnd;
    });
    entries.push_back(question);
  }
  void Problem(int line, const std::string& message) override {
    problems.push_back(std::to_string(line) + ": " + message);
  }

  int questions = 0;
  std::string file;
  std::vector<EntryBuffers> entries;
  std::vector<std::string> problems;
};

// The record lines given, each ended as the file ends them.
inline std::string RecordBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes.append(line).append(kLineEnd);
  return bytes;
}

// Feeds the bank to a reader whole, or `step` bytes at a time.
template <typename Reader>
void FeedAll(Reader& reader, std::string_view bank, std::size_t step = 0) {
  if (step == 0) step = bank.size() + 1;
  for (std::size_t at = 0; at < bank.size(); at += step) reader.Feed(bank.substr(at, step));
  reader.Finish();
}

}  // namespace vellicor

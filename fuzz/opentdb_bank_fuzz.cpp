// Any bytes as the Open Trivia Database's answers: the same questions and problems however they are
// split, and a sound bank's question file reads back the same.

#include <cstdint>
#include <memory>

#include "banks/opentdb_reader.h"
#include "fuzz/bank_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vellicor::fuzz::CheckSplits(data, size, [](vellicor::BankHandler& handler) {
    return std::make_unique<vellicor::OpenTdbBankReader>(handler);
  });
  return 0;
}

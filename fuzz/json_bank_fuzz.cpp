// Any bytes as JSON banks for scripts: the same questions and problems however they are split, and
// a sound bank's question file reads back the same.

#include <cstdint>
#include <memory>

#include "banks/json_reader.h"
#include "fuzz/bank_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vellicor::fuzz::CheckSplits(data, size, [](vellicor::BankHandler& handler) {
    return std::make_unique<vellicor::JsonBankReader>(handler);
  });
  return 0;
}

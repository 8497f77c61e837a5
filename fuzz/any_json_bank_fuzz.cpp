// Any bytes as a .json bank of either form: the same questions and problems however they are
// split, and a sound bank's question file reads back the same.

#include <cstdint>
#include <memory>

#include "banks/any_json_reader.h"
#include "fuzz/bank_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vellicor::fuzz::CheckSplits(data, size, [](vellicor::BankHandler& handler) {
    return std::make_unique<vellicor::AnyJsonBankReader>(handler);
  });
  return 0;
}

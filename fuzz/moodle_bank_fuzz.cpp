// Any bytes as Moodle XML banks, with and without the stable order of the answers: the same
// questions and problems however they are split, and a sound bank's question file reads back
// the same.

#include <cstdint>
#include <memory>

#include "banks/moodle_reader.h"
#include "fuzz/bank_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte's lowest bit asks for the answers in their stable order.
  const bool shuffle = size > 0 && (data[0] & 1) != 0;
  vellicor::fuzz::CheckSplits(data, size, [shuffle](vellicor::BankHandler& handler) {
    return std::make_unique<vellicor::MoodleBankReader>(handler, shuffle);
  });
  return 0;
}

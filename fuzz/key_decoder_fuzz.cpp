// Random bytes at random times, mixed with whole key sequences: every key the decoder yields
// is one character or code 0 and a scan code, and a well-formed sequence yields its one
// extended key, never its bytes as typed text.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

using vellicor::DecodedKey;
using vellicor::KeyDecoder;

// Sequences that terminals send for keys we know, from every family the decoder reads.
const char* const kSequences[] = {
    "\x1b[A",     "\x1b[B",    "\x1b[C",    "\x1b[D",    "\x1b[H",    "\x1b[F",    "\x1bOA",
    "\x1bOD",     "\x1bOH",    "\x1bOF",    "\x1bOP",    "\x1bOS",    "\x1b[1;5D", "\x1b[1;5C",
    "\x1b[1;2A",  "\x1b[1;3B", "\x1b[1;5H", "\x1b[1;5F", "\x1b[1;2P", "\x1bO5P",   "\x1b[2~",
    "\x1b[3~",    "\x1b[5~",   "\x1b[6~",   "\x1b[1~",   "\x1b[4~",   "\x1b[7~",   "\x1b[8~",
    "\x1b[11~",   "\x1b[15~",  "\x1b[21~",  "\x1b[23~",  "\x1b[24~",  "\x1b[3;5~", "\x1b[6;5~",
    "\x1b[24;2~", "\x1b[2$",   "\x1b[3^",   "\x1b[5@",   "\x1b[25~",  "\x1b[34~",  "\x1b[a",
    "\x1bOd",     "\x1b[[A",   "\x1b[[E",   "\x1b[Z",
};
constexpr std::size_t kSequenceCount = sizeof kSequences / sizeof kSequences[0];

[[noreturn]] void Fail(const char* what, std::string_view key) {
  std::fprintf(stderr, "%s: key of %zu bytes", what, key.size());
  for (char c : key) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void CheckForm(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& k : keys) {
    if (k.refused) {
      if (!k.key.empty()) Fail("refused key with a text", k.key);
    } else if (!(k.key.size() == 1 || (k.key.size() == 2 && k.key[0] == '\0'))) {
      Fail("key text neither one character nor code 0 and a scan code", k.key);
    }
  }
}

// What feeding one whole sequence to an idle decoder gave.
void CheckSequence(const std::vector<DecodedKey>& keys, std::string_view sequence) {
  CheckForm(keys);
  if (keys.size() != 1 || keys[0].refused || keys[0].key.size() != 2)
    Fail("sequence not read as one extended key", sequence);
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Bytes(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string_view out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  KeyDecoder decoder((in.Byte() & 1) != 0);
  KeyDecoder::Clock::time_point now{std::chrono::hours(1)};
  while (!in.empty()) {
    const std::uint8_t op = in.Byte();
    switch (op % 4) {
      case 0:  // raw bytes, arriving together
        CheckForm(decoder.Feed(in.Bytes(in.Byte() % 16), now));
        break;
      case 1:  // time passes; the key wait wakes at the deadline or on its own
        now += std::chrono::milliseconds(in.Byte());
        CheckForm(decoder.Expire(now));
        break;
      case 2:
      case 3: {  // a whole sequence after a quiet moment, at once or in two parts
        now += std::chrono::seconds(1);
        CheckForm(decoder.Expire(now));
        const std::string_view sequence = kSequences[in.Byte() % kSequenceCount];
        std::vector<DecodedKey> keys;
        if (op % 4 == 2) {
          keys = decoder.Feed(sequence, now);
        } else {
          const std::size_t cut = 1 + in.Byte() % (sequence.size() - 1);
          keys = decoder.Feed(sequence.substr(0, cut), now);
          now += std::chrono::milliseconds(in.Byte() % 20);
          const std::vector<DecodedKey> rest = decoder.Feed(sequence.substr(cut), now);
          keys.insert(keys.end(), rest.begin(), rest.end());
        }
        CheckSequence(keys, sequence);
        break;
      }
    }
  }
  return 0;
}

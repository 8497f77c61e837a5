#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace vellicor {

// One decoded key press: a key text, or a typed character that the PC character set lacks
// (the terminal answers it with the bell).
struct DecodedKey {
  std::string key;
  bool refused = false;
  bool operator==(const DecodedKey&) const = default;
};

// Turns the bytes a terminal sends into key texts. A push parser without I/O: bytes are fed
// as they are read, with the time they were read. A partial sequence waits for more bytes;
// a lone Esc is told from the start of a sequence by the time that passes after it, so the
// caller waits until Deadline() and then calls Expire(). A sequence begun (from Esc [ or
// Esc O on) and a UTF-8 character begun wait for their rest until no byte has come for
// kSequenceTimeout, as a slow link may cut them anywhere; cut short for good (a broken link,
// input typed ahead) a sequence is then dropped whole and a character refused, so that the
// keys typed after it are read as keys of their own.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kEscTimeout{40};
  static constexpr std::chrono::milliseconds kSequenceTimeout{500};

  // `utf8`: typed characters above 127 come as UTF-8; otherwise such bytes are refused.
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // The keys that the bytes complete, in the order they were typed.
  std::vector<DecodedKey> Feed(std::string_view bytes, Clock::time_point now);
  // The keys decided because their time is up (a lone Esc, Esc and O, a broken character,
  // a sequence cut short).
  std::vector<DecodedKey> Expire(Clock::time_point now);
  // When Expire has something to decide; none while nothing waits on time.
  std::optional<Clock::time_point> Deadline() const;

 private:
  void Decode(bool time_is_up, Clock::time_point now, std::vector<DecodedKey>& out);

  bool utf8_;
  std::string pending_;
  Clock::time_point pending_since_{};
  Clock::time_point last_byte_at_{};
  bool pending_is_timed_ = false;
  bool skipping_ = false;  // inside the rest of an overlong sequence
};

}  // namespace vellicor

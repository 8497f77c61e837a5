#pragma once

// A JSON text given in pieces as they come, read by the library's event parser. That parser
// pulls its bytes, while a bank reader is pushed them: it runs on a thread of its own, and
// each piece given is read to its end before Feed returns, so that only one of the two
// threads runs at any time and the events come in the caller's order.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <thread>

namespace vellicor {

class JsonStream {
 public:
  using Events = nlohmann::json_sax<nlohmann::json>;

  explicit JsonStream(Events& events);
  ~JsonStream();
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // What the parser or an event threw on its thread is thrown again by the Feed or the Finish
  // that it ended.
  void Feed(std::string_view bytes);
  // The end of the text.
  void Finish();
  // The line of the text the parser has read to: in an event, the line of its token.
  int line();

 private:
  // The parser's view of the bytes: compared only with the end, which waits for the next piece
  // when this one is read. It holds its place itself, so that the parser's loop keeps it.
  class Input {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit Input(JsonStream* stream) : stream_(stream) {}
    bool operator==(const Input&) const { return at_ == end_ && !stream_->NextPiece(at_, end_); }
    reference operator*() const { return *at_; }
    Input& operator++() {
      ++at_;
      return *this;
    }
    Input operator++(int) {
      Input before = *this;
      ++at_;
      return before;
    }

   private:
    JsonStream* stream_;
    mutable const char* at_ = nullptr;
    mutable const char* end_ = nullptr;
  };

  void Run();
  // On the parser's thread: hands back the piece read and waits for the next, which `at` and
  // `end` then span; false at the end of the text.
  bool NextPiece(const char*& at, const char*& end);

  Events& events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view given_;
  bool pending_ = false;  // a piece is given and not yet taken by the parser
  bool reading_ = false;  // the parser reads the piece it took
  bool ended_ = false;
  bool done_ = false;  // the parser has returned
  std::exception_ptr failure_;
  // The parser's thread alone uses these while it runs: where the parser's place is kept,
  // and the lines counted up to a point of the piece.
  const char* const* place_ = nullptr;
  const char* counted_to_ = nullptr;
  int line_ = 1;
  std::thread thread_;
};

}  // namespace vellicor

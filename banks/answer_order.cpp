#include "banks/answer_order.h"

#include <algorithm>
#include <numeric>

namespace vellicor {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

// SplitMix64: small, and the same numbers from the same seed wherever it runs.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// A byte no text holds as a character of its own, between the texts hashed.
std::uint64_t Parted(std::uint64_t hash) { return (hash ^ 0xFFu) * kFnvPrime; }

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

void QuestionLinesHash::Add(std::string_view line) { hash_ = Parted(Fnv1a64(line, hash_)); }

std::vector<int> StableAnswerOrder(const std::vector<std::string_view>& question_lines,
                                   const std::vector<std::string_view>& answers) {
  QuestionLinesHash question;
  for (const std::string_view line : question_lines) question.Add(line);
  return StableAnswerOrder(question, answers);
}

std::vector<int> StableAnswerOrder(const QuestionLinesHash& question,
                                   const std::vector<std::string_view>& answers) {
  // The answers sorted by text first: their order in the bank then makes no difference.
  // An insertion sort, stable as the order needs, and of so few answers that it needs nothing
  // more.
  std::vector<int> order(answers.size());
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const int moved = order[i];
    std::size_t at = i;
    for (; at > 0 && answers[moved] < answers[order[at - 1]]; --at) order[at] = order[at - 1];
    order[at] = moved;
  }
  if (answers.size() == 2 && answers[order[0]] == "False" && answers[order[1]] == "True") {
    std::swap(order[0], order[1]);
    return order;
  }
  std::uint64_t hash = Parted(question.value());
  for (const int a : order) hash = Parted(Fnv1a64(answers[a], hash));
  SplitMix64 random(hash);
  for (std::size_t i = order.size(); i > 1; --i) {
    const std::size_t j = random.Next() % i;
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

}  // namespace vellicor

#pragma once

// Answers put in an order of the program's own choosing that depends on the question's text
// alone: the same on every system and every run, and the same again when the answers come in
// another order, so that importing a shuffled export shuffled again changes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// FNV-1a, 64 bits, continued from `hash`.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325u);

// The question's lines, hashed one by one as they come, for the order of its answers.
class QuestionLinesHash {
 public:
  void Add(std::string_view line);
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = Fnv1a64("");
};

// The order for the answers: place i takes answers[order[i]]. Two answers that are "True"
// and "False" keep True first.
std::vector<int> StableAnswerOrder(const QuestionLinesHash& question,
                                   const std::vector<std::string_view>& answers);
std::vector<int> StableAnswerOrder(const std::vector<std::string_view>& question_lines,
                                   const std::vector<std::string_view>& answers);

}  // namespace vellicor

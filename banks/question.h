#pragma once

// One question of a bank as its reader gathered it, each text in UTF-8 with its bank line,
// before it is typed: the readers whose banks give a question's parts in an order of their own
// gather it whole first.

#include <string>
#include <string_view>
#include <vector>

#include "banks/byte_words.h"
#include "banks/question_typing.h"

namespace vellicor {

struct BankText {
  std::string text;
  int line = 0;
  // Where the text begins on its line, in bytes from 1.
  int column = 1;
};

struct BankQuestion {
  int line = 0;
  std::vector<BankText> question_lines;
  std::vector<BankText> answers;
  // The correct answer as the bank names it: a number or a letter, as in CSV.
  BankText correct;
  std::vector<BankText> comment_lines;
  // A problem was already reported: the question is typed for its other problems only.
  bool faulty = false;

  // Empties it for the next question, keeping the storage.
  void Clear(int first_line);
  // Each line of a text of several lines parted by LF, CR LF or CR alone, as lines of `to`,
  // all on the bank line `line`.
  static void AddLines(std::string_view text, int line, std::vector<BankText>& to);
};

// Each line of a text of several lines parted by LF, CR LF or CR alone, handed to `each`; an
// empty text is one empty line.
template <typename Each>
void ForEachTextLine(std::string_view text, Each each) {
  while (true) {
    const std::size_t end = FindAnyOf(text, 0, '\r', '\n', '\n');
    each(text.substr(0, end));
    if (end == text.size()) return;
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
}

// Begins the question in `typing` (shuffled when `shuffle`) and types its texts; finishing it
// is the caller's.
void TypeTexts(const BankQuestion& question, bool shuffle, QuestionTyping& typing);

// Types the question through `typing` (its answers put in their stable order when `shuffle`)
// and hands it to `handler` unless it has a problem. Returns whether it was handed on.
bool TypeQuestion(const BankQuestion& question, bool shuffle, QuestionTyping& typing,
                  BankHandler& handler);

}  // namespace vellicor

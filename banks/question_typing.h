#pragma once

// One question of a bank, typed as the screens take it: its texts come in order, each with
// the bank line it stands on, and the stages end as they end on the screen (an empty line
// ends them; a ninth question line, a ninth answer and a sixteenth comment line count even
// when empty). What the screens would cut or refuse is a problem here instead.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "banks/answer_order.h"
#include "banks/typography.h"
#include "qafile/entry_buffers.h"
#include "qafile/format.h"

namespace vellicor {

class BankProblems {
 public:
  virtual ~BankProblems() = default;
  virtual void Problem(int line, const std::string& message) = 0;
};

// The column, in characters, of a place given in bytes on a bank line: asked only for a
// message, so that a reader need not count the characters of every line.
class BankColumns {
 public:
  virtual ~BankColumns() = default;
  virtual int CharacterColumn(int line, int byte_column) const = 0;
};

// What a reader of a bank hands on: each question that came whole, and every problem.
class BankHandler : public BankProblems {
 public:
  // A question of the bank begins at `line`: the problems told from here until it is handed
  // on or the next one begins are its own.
  virtual void QuestionBegins(int /*line*/) {}
  virtual void Question(const EntryBuffers& question) = 0;
  // What the reader left out of the bank as it should, told once: no problem.
  virtual void Notice(const std::string&) {}
};

// How a bank's texts are taken: their punctuation plain or as typed, and the count of what
// was replaced and of the texts wrapped onto more lines, which outlive the readers.
struct TypingRules {
  Punctuation punctuation = Punctuation::kPlain;
  Replacements* replaced = nullptr;
  int* wrapped = nullptr;
};

// A text of file characters longer than `limit` in lines that hold at most `limit`, broken at
// the last blank that leaves room, as an author typing on would go on on the next line; a word
// longer than a line is cut where the line ends. The blank at a break is dropped.
std::vector<std::string_view> WrappedLines(std::string_view text, std::size_t limit);
// The same lines appended to `lines`, whose room is used again from text to text.
void AppendWrappedLines(std::string_view text, std::size_t limit,
                        std::vector<std::string_view>& lines);

// What the typing is at, for a reader whose bank names the parts of a question: its text, the
// answer `number` (from 1, in the order given), the answers as a whole, the correct answer or
// the comment; nothing outside a question's typing.
struct TypedPart {
  enum class Kind { kNone, kQuestion, kAnswer, kAnswers, kCorrect, kComment };
  Kind kind = Kind::kNone;
  int number = 0;
};

class QuestionTyping {
 public:
  // `columns`: how a text's column in bytes is one in characters; none where they are the
  // same.
  QuestionTyping(BankProblems& problems, const TypingRules& rules = TypingRules{},
                 const BankColumns* columns = nullptr)
      : problems_(problems), rules_(rules), columns_(columns) {}

  // Each text comes with its bank line and the column of its first byte there. With
  // `shuffle` the answers of a sound question are put in their stable order at its end, the
  // correct answer following its answer.
  void Begin(int line, bool shuffle = false);
  void QuestionLine(std::string_view utf8, int line, int column);
  void Answer(std::string_view utf8, int line, int column);
  // The correct answer as a number (read as the screens read it), a letter A to I, or the
  // text of one of the answers.
  void Correct(std::string_view text, int line);
  void CommentLine(std::string_view utf8, int line, int column);
  // The question's lines as the screens write them, or nothing after a problem.
  const EntryBuffers* Finish();
  // What a problem told now is about.
  TypedPart Typing() const { return part_; }

 private:
  struct Stage {
    int count = 0;
    bool ended = false;
  };
  // Appends the text to `slot` as file characters; false after reporting a problem.
  bool Type(std::string_view utf8, int line, int column, std::size_t limit, std::string_view what,
            std::string& slot);
  // The text as file characters in `typed_`, wrapped to lines of the limit; a text refused
  // stands as one mark, so that the question goes on as it was given.
  const std::vector<std::string_view>& TypedLines(std::string_view utf8, int line, int column,
                                                  std::string_view what);
  void TakeQuestionLine(std::string_view text, int line);
  void TakeCommentLine(std::string_view text, int line);
  // The number of the one answer whose text the correct answer's is, 0 for none, -1 for two
  // or more.
  int AnswerOfText(std::string_view text);
  // The first `given` answers put in their stable order; the number of the correct one then.
  int PutInOrder(int correct, int given);
  void Report(int line, const std::string& message);

  BankProblems& problems_;
  TypedPart part_;
  int answers_given_ = 0;
  TypingRules rules_;
  const BankColumns* columns_;
  Replacements unused_;  // where no count is asked for
  std::string plain_;
  std::string typed_;
  std::vector<std::string_view> wrapped_;
  std::vector<int> no_form_lines_;  // told once a line
  EntryBuffers entry_;
  int line_ = 0;
  bool faulty_ = false;
  Stage question_, answers_, comments_;
  std::string correct_;
  int correct_line_ = 0;
  bool shuffle_ = false;
  // What the order is taken from: the texts as the bank gives them.
  QuestionLinesHash question_hash_;
  std::array<std::string, kMaxAnswers> answer_texts_;
  std::vector<std::string_view> order_texts_;
  std::array<std::string, kMaxAnswers> typed_answers_;
};

}  // namespace vellicor

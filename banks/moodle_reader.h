#pragma once

// A bank in Moodle XML, the question bank's own export form: a <quiz> of <question> elements,
// each of a type. Multiple-choice questions with one right answer and true/false questions
// are taken, their texts in any of the editor's formats (HTML made plain); categories are
// skipped and names dropped; the general feedback and the right answer's feedback become the
// comment, as the GIFT reader takes the same questions. Every other type is a problem at its
// line.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/question.h"
#include "banks/question_typing.h"
#include "banks/xml_events.h"

namespace vellicor {

class MoodleBankReader : private XmlEvents {
 public:
  // With `shuffle` each question's answers are put in their stable order.
  MoodleBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle = false);
  explicit MoodleBankReader(BankHandler& handler, bool shuffle = false)
      : MoodleBankReader(handler, TypingRules{}, shuffle) {}
  void Feed(std::string_view bytes);
  void Finish();

  // How many wrong answers' feedback was left out: the game shows no feedback per answer.
  int left_out_feedback() const { return left_out_feedback_; }
  // What the bank is when its XML is no <quiz> (a workbook saved as XML, another document),
  // and what to do: one line. Nothing else is told of such a bank.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  // A text of the bank as given, and the format it is in.
  struct GivenText {
    std::string text;
    std::string format;
    int line = 0;
  };
  struct Answer {
    GivenText text;
    GivenText feedback;
    std::string fraction;
    int line = 0;
  };

  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override;
  void End(const XmlName& name) override;
  void Text(std::string_view text) override;

  void BeginQuestion(std::span<const XmlAttribute> attributes);
  void EndQuestion();
  void TellFault();
  // The question's texts gathered as lines; false after a problem.
  bool Gather();
  bool Lines(const GivenText& text, std::vector<BankText>& to);
  void Refuse(int line, const std::string& message);
  int Line() const { return static_cast<int>(parser_.line()); }

  BankHandler& handler_;
  QuestionTyping typing_;
  bool shuffle_;
  XmlParser parser_;
  int left_out_feedback_ = 0;
  // The names of the elements open, from <quiz> in.
  std::vector<std::string> open_;
  bool refused_ = false;  // the bank is no quiz
  std::optional<std::string> refusal_;
  bool fault_told_ = false;
  bool seen_quiz_ = false;

  // The question being read.
  bool in_question_ = false;
  std::string type_;
  int line_ = 0;
  GivenText question_text_, general_feedback_;
  std::string single_;
  std::vector<Answer> answers_;
  // Where the text being read goes; none outside a text that counts.
  std::string* collecting_ = nullptr;
  bool too_long_ = false;
  BankQuestion question_;
};

}  // namespace vellicor

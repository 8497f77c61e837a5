/*
 * Builds questions from XML events and hands each one on as its element closes. Feed drives the
 * parser, which calls Start, Text and End; open_ holds the path of open elements, and its depth
 * decides what an event means. Start points collecting_ at the string that the coming text belongs
 * to, and Text appends there. EndQuestion then checks the type, lets Gather turn the collected
 * texts into question_, and passes that to the typing step. A root other than <quiz> sets
 * refused_, after which no question is begun and no problem is told.
 */
#include "banks/moodle_reader.h"

#include <algorithm>
#include <cstdlib>

#include "banks/html_text.h"
#include "console/ascii_case.h"

namespace vellicor {

namespace {

// Far more than a question of nine lines, nine answers and sixteen comment lines takes, even
// in HTML.
constexpr std::size_t kMaxText = 1 << 16;
// An answer past this count marks the whole question as too long, so the list cannot grow without
// end.
constexpr std::size_t kMostAnswersKept = 64;

constexpr std::string_view kRightOrWrong =
    "a game answer is right or wrong: give one answer fraction=\"100\" and the others "
    "fraction=\"0\"";

// A missing attribute and an empty one look the same to the caller. An attribute with a namespace
// is passed over even when its local name fits.
std::string_view AttributeOf(std::span<const XmlAttribute> attributes, std::string_view name) {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.name.space.empty() && attribute.name.local == name) return attribute.value;
  }
  return {};
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A fraction of the grade: 100 for the right answer, 0 for a wrong one, -1 for any other.
int FractionOf(const std::string& fraction) {
  // An answer without the attribute counts as wrong. "100" gives 100, while "50" and "100%" both
  // give -1: the first is another number, the second leaves a '%' unparsed.
  if (fraction.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(fraction.c_str(), &end);
  if (*end != '\0') return -1;
  if (value == 100) return 100;
  if (value == 0) return 0;
  return -1;
}

// The root elements of the XML that office programs save, by their namespace.
constexpr std::string_view kSpreadsheet2003 = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kOpenDocumentOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kWord2003 = "http://schemas.microsoft.com/office/word/2003/wordml";

std::string NoQuizRefusal(const XmlName& root, std::span<const XmlAttribute> attributes) {
  constexpr std::string_view kSaveSheet = "save the sheet as .xlsx, .ods or CSV UTF-8";
  std::string what;
  if (root.Is(kSpreadsheet2003, "Workbook")) {
    what = "an XML Spreadsheet 2003 (a workbook saved as XML), which is not read: ";
    what.append(kSaveSheet);
    return what;
  }
  if (root.Is(kOpenDocumentOffice, "document")) {
    // The mimetype attribute tells a flat spreadsheet from the other flat documents that share
    // this root element.
    const auto mime = std::find_if(attributes.begin(), attributes.end(), [](const auto& a) {
      return a.name.Is(kOpenDocumentOffice, "mimetype");
    });
    if (mime != attributes.end() && mime->value.ends_with(".spreadsheet")) {
      what = "a flat OpenDocument spreadsheet (.fods), which is not read: ";
      what.append(kSaveSheet);
      return what;
    }
    return "a flat OpenDocument file, which is not read: a bank in XML is Moodle XML, a <quiz> "
           "of questions; save a text as plain text, or a sheet as .ods or CSV UTF-8";
  }
  if (root.Is(kWord2003, "wordDocument"))
    return "a Word 2003 XML document, which is not read: save it as plain text (.txt)";
  what = "XML whose root is <";
  what.append(root.local);
  what.append(
      ">, no Moodle XML <quiz> of questions: export the questions from the question "
      "bank as Moodle XML, or give --from for another form");
  return what;
}

}  // namespace

MoodleBankReader::MoodleBankReader(BankHandler& handler, const TypingRules& rules, bool shuffle)
    : handler_(handler), typing_(handler, rules), shuffle_(shuffle), parser_(*this) {}

void MoodleBankReader::Feed(std::string_view bytes) {
  parser_.Feed(bytes);
  TellFault();
}

void MoodleBankReader::Finish() {
  parser_.Finish();
  TellFault();
  // Told only when no root element was ever opened, as with empty input. Another root has set
  // refusal_, and broken XML has its own message.
  if (!fault_told_ && !refused_ && open_.empty() && !seen_quiz_)
    handler_.Problem(1, "a Moodle XML bank is a <quiz> of questions, and this holds none");
}

void MoodleBankReader::TellFault() {
  // Runs after every Feed and again in Finish, so the flag keeps one fault from being told twice.
  if (fault_told_ || refused_ || !parser_.fault()) return;
  fault_told_ = true;
  const XmlFault& fault = *parser_.fault();
  handler_.Problem(static_cast<int>(fault.line > 0 ? fault.line : 1), fault.message);
}

void MoodleBankReader::Start(const XmlName& name, std::span<const XmlAttribute> attributes) {
  // Pushed before any return below, because End pops one name for every element, those passed over
  // included.
  open_.emplace_back(name.local);
  const std::size_t depth = open_.size();
  if (depth == 1) {
    seen_quiz_ = true;
    if (name.local != "quiz") {
      refusal_ = NoQuizRefusal(name, attributes);
      refused_ = true;
    }
    return;
  }
  if (refused_) return;
  if (depth == 2) {
    if (name.local == "question") BeginQuestion(attributes);
    return;
  }
  if (!in_question_) return;
  const auto text_of = [&](GivenText& text) {
    if (name.local == "text") collecting_ = &text.text;
  };
  if (depth == 3) {
    if (name.local == "questiontext" || name.local == "generalfeedback") {
      // Only the format and the line are known here; the words come from the <text> child, one
      // level deeper.
      GivenText& text = name.local == "questiontext" ? question_text_ : general_feedback_;
      text.format = AttributeOf(attributes, "format");
      text.line = Line();
    } else if (name.local == "answer") {
      // The texts of an answer beyond the limit land in the last one kept. That changes no result,
      // since EndQuestion turns a too long question away before reading its answers.
      if (answers_.size() == kMostAnswersKept) {
        too_long_ = true;
        return;
      }
      // Growing the vector may move the earlier answers, so collecting_ must not point into one of
      // them here. End has cleared it at the </text> before.
      Answer& answer = answers_.emplace_back();
      answer.fraction = AttributeOf(attributes, "fraction");
      answer.text.format = AttributeOf(attributes, "format");
      answer.line = answer.text.line = Line();
    } else if (name.local == "single") {
      collecting_ = &single_;
    }
    return;
  }
  // For the text of an answer's feedback, open_ is quiz, question, answer, feedback, text: index 2
  // names the question's part and index 3 the feedback.
  const std::string& part = open_[2];
  if (depth == 4) {
    if (part == "questiontext") text_of(question_text_);
    if (part == "generalfeedback") text_of(general_feedback_);
    if (part == "answer" && !answers_.empty()) {
      text_of(answers_.back().text);
      if (name.local == "feedback") {
        answers_.back().feedback.format = AttributeOf(attributes, "format");
        answers_.back().feedback.line = Line();
      }
    }
    return;
  }
  if (depth == 5 && part == "answer" && open_[3] == "feedback" && !answers_.empty())
    text_of(answers_.back().feedback);
}

void MoodleBankReader::End(const XmlName& name) {
  // With no target set, the line breaks and indentation between elements are dropped by Text.
  if (name.local == "text" || name.local == "single") collecting_ = nullptr;
  // The name is still on the stack, so a size of 2 means that the closing element is a direct
  // child of the root.
  if (open_.size() == 2 && in_question_) EndQuestion();
  open_.pop_back();
}

void MoodleBankReader::Text(std::string_view text) {
  if (!collecting_) return;
  // The limit holds for each text by itself. A piece that would pass it is dropped whole, and the
  // question is refused at its end.
  if (collecting_->size() + text.size() > kMaxText) {
    too_long_ = true;
    return;
  }
  collecting_->append(text);
}

void MoodleBankReader::BeginQuestion(std::span<const XmlAttribute> attributes) {
  in_question_ = true;
  type_ = AttributeOf(attributes, "type");
  line_ = Line();
  question_text_ = general_feedback_ = GivenText{};
  single_.clear();
  answers_.clear();
  collecting_ = nullptr;
  too_long_ = false;
}

void MoodleBankReader::Refuse(int line, const std::string& message) {
  question_.faulty = true;
  handler_.Problem(line, message);
}

void MoodleBankReader::EndQuestion() {
  in_question_ = false;
  collecting_ = nullptr;
  // A category returns before QuestionBegins, so the handler never hears of it.
  if (type_ == "category") return;
  handler_.QuestionBegins(line_);
  // Checked before anything is gathered, because the texts of such a question are incomplete.
  if (too_long_) return handler_.Problem(line_, "a question larger than any question holds");
  if (type_ != "multichoice" && type_ != "truefalse") {
    return handler_.Problem(line_, "a question of type \"" + type_ +
                                       "\": the game takes multiple-choice and true/false "
                                       "questions only");
  }
  if (!Gather()) return;
  TypeQuestion(question_, shuffle_, typing_, handler_);
}

// Appends to `to` without clearing it. Every line made from one text carries the line number of
// its element, which is where a later problem will point.
bool MoodleBankReader::Lines(const GivenText& text, std::vector<BankText>& to) {
  if (text.format == "html") {
    PlainHtml plain = PlainFromHtml(text.text);
    if (!plain.problem.empty()) {
      Refuse(text.line, plain.problem);
      return false;
    }
    for (std::string& line : plain.lines) to.push_back({std::move(line), text.line});
    return true;
  }
  // The other formats (plain text, the editor's own, Markdown) are taken as typed, a line
  // break beginning another line; blanks around the whole text are the file's layout.
  const std::string_view given = Trimmed(text.text);
  // A text of blanks alone adds no line at all.
  if (!given.empty()) BankQuestion::AddLines(given, text.line, to);
  return true;
}

bool MoodleBankReader::Gather() {
  question_.Clear(line_);
  if (!Lines(question_text_, question_.question_lines)) return false;
  std::vector<BankText> general, right_feedback, answer;
  if (!Lines(general_feedback_, general)) return false;
  const bool true_false = type_ == "truefalse";
  // A missing <single> passes as one right answer. True/false questions are not asked for it.
  if (!true_false && Trimmed(single_) == "false") {
    Refuse(line_, "several right answers (<single>false</single>): " + std::string(kRightOrWrong));
    return false;
  }
  int rights = 0;
  for (std::size_t k = 0; k < answers_.size(); ++k) {
    const Answer& given = answers_[k];
    const int fraction = FractionOf(given.fraction);
    // The count rises only for a fraction of 100. With 100, 0, 100 it reaches 2 at the third
    // answer, and the refusal names that answer's line.
    if (fraction < 0 || (fraction == 100 && ++rights == 2)) {
      Refuse(given.line, std::string(kRightOrWrong));
      return false;
    }
    if (fraction == 100) {
      if (!Lines(given.feedback, right_feedback)) return false;
    } else if (!Trimmed(given.feedback.text).empty()) {
      ++left_out_feedback_;
    }
    if (true_false) {
      // Only the right answer's word matters in a true/false question; the texts of wrong ones are
      // not looked at.
      if (fraction != 100) continue;
      const std::string word = LowerAscii(std::string(Trimmed(given.text.text)));
      if (word != "true" && word != "false") {
        Refuse(given.line, "a true/false question's right answer is \"true\" or \"false\"");
        return false;
      }
      // The numbers match the fixed pair put in after the loop, True as 1 and False as 2, whatever
      // order the bank lists them in.
      question_.correct = {word == "true" ? "1" : "2", given.line};
      continue;
    }
    answer.clear();
    if (!Lines(given.text, answer)) return false;
    if (answer.size() > 1) {
      Refuse(given.line, "an answer has one line");
      return false;
    }
    // Exactly one entry is pushed for each answer, an empty one included, so k + 1 stays the
    // answer's number: the third answer has k = 2 and is named "3".
    question_.answers.push_back({answer.empty() ? std::string() : answer.front().text, given.line});
    if (fraction == 100) question_.correct = {std::to_string(k + 1), given.line};
  }
  if (rights == 0) {
    Refuse(line_, "no answer has fraction=\"100\"");
    return false;
  }
  if (true_false) question_.answers = {{"True", line_}, {"False", line_}};
  // The general feedback comes first in the comment, then the right answer's own.
  question_.comment_lines = std::move(general);
  question_.comment_lines.insert(question_.comment_lines.end(), right_feedback.begin(),
                                 right_feedback.end());
  return true;
}

}  // namespace vellicor

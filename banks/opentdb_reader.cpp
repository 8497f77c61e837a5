/*
 * Turns each result object of the API's answer into a typed question. OpenTdbBankReader passes
 * bytes to the JSON parser, which is built over the OpenTdbForm that takes the outer members and
 * the result objects. For each result the form checks the members, lets the bank's encoding learn
 * from the raw texts, decodes them and only then types the question. A result that fails on the
 * way is told as a problem and not handed on, while the encoding decided so far carries over to
 * the next result.
 */
#include "banks/opentdb_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "banks/json_events.h"
#include "banks/opentdb_encoding.h"
#include "banks/opentdb_text.h"

namespace vellicor {

namespace {

// The text decoded from the bank's encoding: the text itself where that changes nothing, else
// decoded into `scratch`; nothing where it is not in that encoding.
std::optional<std::string_view> Decoded(const OpenTdbBankEncoding& bank, std::string_view text,
                                        std::string& scratch, std::string& refused) {
  // Tested before decoding, as some texts of another encoding would decode without complaint:
  // "1+1" in a url3986 bank holds no % and would pass unchanged.
  if (!bank.Fits(text)) return std::nullopt;
  std::optional<std::string> decoded;
  switch (bank.Encoding()) {
    case OpenTdbEncoding::kHtml:
      if (text.find('&') == std::string_view::npos) return text;
      // `refused` receives the reference that names no character, such as "&#0;", for the message.
      decoded = DecodeHtmlEntities(text, &refused);
      break;
    case OpenTdbEncoding::kUrl3986:
      if (text.find('%') == std::string_view::npos) return text;
      decoded = DecodeUrl3986(text);
      break;
    case OpenTdbEncoding::kUrlLegacy:
      if (text.find_first_of("%+") == std::string_view::npos) return text;
      scratch.assign(text);
      // Blanks are put in before the percent forms are decoded, so that a + written %2B survives:
      // "C%2B%2B+or" becomes "C%2B%2B or", then "C++ or".
      std::replace(scratch.begin(), scratch.end(), '+', ' ');
      decoded = DecodeUrl3986(scratch);
      break;
    case OpenTdbEncoding::kBase64:
      // Without a shortcut, as no base64 text stands for itself.
      decoded = DecodeBase64(text);
      break;
  }
  if (!decoded) return std::nullopt;
  scratch = std::move(*decoded);
  // The view points into `scratch`, so each text needs a scratch of its own for as long as its
  // view is used.
  return scratch;
}

std::string UndecodableText(const OpenTdbBankEncoding& bank, const std::string& refused) {
  // Filled by the HTML decoder alone; for the other encodings the message names the bank's
  // encoding.
  if (!refused.empty()) return "\"" + refused + "\" names no character";
  std::string text("a text that is not ");
  text.append(bank.Name()).append(" as the others");
  return text;
}

// Told at the text's line, of the member or of its item `item` (from 1).
void TellUndecodable(BankProblems& problems, const NumberedProblems& numbered,
                     const JsonMember& member, int item, const OpenTdbBankEncoding& bank,
                     const std::string& refused) {
  // `item` counts from 1, the places from 0; an item of 0 means the member itself.
  const int line = item > 0 ? member.item_places[item - 1].line : member.place.line;
  problems.Problem(
      line, numbered.Prefix(MemberLabel(member.name, item)) + UndecodableText(bank, refused));
}

}  // namespace

std::string ResponseCodeProblem(std::string_view code) {
  std::string problem = "response code ";
  problem += code;
  if (code == "1")
    return problem + ": no results; the database has too few questions for the query";
  if (code == "2") return problem + ": invalid parameter; the query's arguments are not valid";
  if (code == "3") return problem + ": token not found; the session token does not exist";
  if (code == "4")
    return problem +
           ": token empty; the session token has given every question for the query: reset it";
  if (code == "5")
    return problem + ": rate limit; the database answers each address once in 5 seconds";
  // Reached by any code but 1 to 5, such as 7.
  return problem + ", which the database does not give";
}

// The right answer comes first, then the wrong ones.
PartMember OpenTdbForm::MemberOfPart(TypedPart part) {
  switch (part.kind) {
    case TypedPart::Kind::kAnswer:
      // Undoes the order in which Object types the answers of a multiple-choice question: typed
      // answer 3 is item 2 of "incorrect_answers", and answer 1 is the right one.
      if (part.number > 1) return {"incorrect_answers", part.number - 1};
      return {"correct_answer"};
    case TypedPart::Kind::kAnswers:
      return {"incorrect_answers"};
    case TypedPart::Kind::kCorrect:
      return {"correct_answer"};
    case TypedPart::Kind::kQuestion:
    case TypedPart::Kind::kComment:
    case TypedPart::Kind::kNone:
      break;
  }
  return {"question"};
}

void OpenTdbForm::OuterMember(const JsonMember& member, int line) {
  if (member.name != "response_code") return;
  if (member.kind != JsonMember::Kind::kNumber) {
    // Compared as text below, so a string "0" is told here rather than taken for the number.
    handler_.Problem(line, "\"response_code\" is a number");
  } else if (member.text != "0") {
    handler_.Problem(line, ResponseCodeProblem(member.text));
  }
}

void OpenTdbForm::Object(const JsonObject& object) {
  const int line = object.line;
  handler_.QuestionBegins(line);
  numbered_.Number(object.number);
  if (!object.Find("type") && (object.Find("answers") || object.Find("correct")) &&
      !other_form_told_) {
    // Told once for the bank; a later object of that form goes on to the member checks below.
    other_form_told_ = true;
    numbered_.Problem(line,
                      "this looks like the JSON form for scripts (\"answers\", \"correct\"): give "
                      "--from json");
    return;
  }
  // All three are looked up before any return, so that a result lacking several members has each
  // of them told.
  const JsonMember* type = Text(object, "type");
  const JsonMember* text = Text(object, "question");
  const JsonMember* correct = Text(object, "correct_answer");
  const JsonMember* incorrect = object.Find("incorrect_answers");
  if (incorrect && incorrect->kind != JsonMember::Kind::kStrings) {
    numbered_.Problem(line, "\"incorrect_answers\" is an array of strings");
    return;
  }
  if (!incorrect) numbered_.Problem(line, "no \"incorrect_answers\"");
  if (!type || !text || !correct || !incorrect) return;

  std::vector<std::string_view>& texts = texts_;
  texts.assign({text->text, correct->text});
  // The category is optional and never typed; it only adds a text that may tell the encoding.
  if (const JsonMember* category = object.Find("category");
      category && category->kind == JsonMember::Kind::kString)
    texts.push_back(category->text);
  for (const std::string& answer : incorrect->items) texts.push_back(answer);
  // Must come before the first Decoded, which reads the encoding this call may settle.
  encoding_.Result(type->text, texts);
  std::string refused;
  // Every text is decoded before the question is typed, so that one that cannot be leaves no
  // typing begun.
  if (decoded_.size() < incorrect->items.size() + 3) decoded_.resize(incorrect->items.size() + 3);
  const std::optional<std::string_view> kind = Decoded(encoding_, type->text, decoded_[0], refused);
  if (!kind) return TellUndecodable(handler_, numbered_, *type, 0, encoding_, refused);
  const std::optional<std::string_view> question =
      Decoded(encoding_, text->text, decoded_[1], refused);
  if (!question) return TellUndecodable(handler_, numbered_, *text, 0, encoding_, refused);
  const std::optional<std::string_view> right =
      Decoded(encoding_, correct->text, decoded_[2], refused);
  if (!right) return TellUndecodable(handler_, numbered_, *correct, 0, encoding_, refused);
  const bool boolean = *kind == "boolean";
  if (!boolean && *kind != "multiple") {
    // Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
    std::string message("the type \"");
    message.append(*kind).append("\" is neither \"multiple\" nor \"boolean\"");
    return numbered_.Problem(line, message);
  }
  if (boolean && *right != "True" && *right != "False")
    return numbered_.Problem(line,
                             "a true/false question's correct answer is \"True\" or \"False\"");
  wrong_.clear();
  // A true/false question's wrong answers are not decoded: both answers are typed as constants,
  // and the right one alone says which is correct.
  for (std::size_t k = 0; boolean ? false : k < incorrect->items.size(); ++k) {
    const std::optional<std::string_view> wrong =
        Decoded(encoding_, incorrect->items[k], decoded_[k + 3], refused);
    if (!wrong)
      return TellUndecodable(handler_, numbered_, *incorrect, static_cast<int>(k + 1), encoding_,
                             refused);
    wrong_.push_back(*wrong);
  }

  typing_.Begin(line, true);
  // Each line of a question of several lines is given the place of the whole text.
  ForEachTextLine(*question, [&](std::string_view part) {
    typing_.QuestionLine(part, text->place.line, text->place.column + 1);
  });
  if (boolean) {
    typing_.Answer("True", line, 1);
    typing_.Answer("False", line, 1);
    // The answer's number is passed as text: "2" when the right answer is "False".
    typing_.Correct(*right == "True" ? "1" : "2", line);
  } else {
    // The right answer goes first, as both Correct("1") below and MemberOfPart count on it.
    typing_.Answer(*right, correct->place.line, correct->place.column + 1);
    for (std::size_t k = 0; k < wrong_.size(); ++k) {
      const JsonPlace at = incorrect->item_places[k];
      typing_.Answer(wrong_[k], at.line, at.column + 1);
    }
    typing_.Correct("1", correct->place.line);
  }
  // Null where the typing refused the question; then nothing is handed on.
  if (const EntryBuffers* typed = typing_.Finish()) handler_.Question(*typed);
}

// Gives the member only if it is a string; otherwise tells whether it is absent or of another kind
// and gives null, which the caller has to check.
const JsonMember* OpenTdbForm::Text(const JsonObject& object, std::string_view name) {
  const JsonMember* member = object.Find(name);
  if (member && member->kind == JsonMember::Kind::kString) return member;
  // Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
  std::string message(member ? "\"" : "no \"");
  message.append(name).append(member ? "\" is a string" : "\"");
  numbered_.Problem(object.line, message);
  return nullptr;
}

OpenTdbBankReader::OpenTdbBankReader(BankHandler& handler, const TypingRules& rules)
    : form_(handler, rules), parser_(std::make_unique<JsonBankParser>(handler, form_)) {}
// Defined here because the header only declares JsonBankParser, and unique_ptr needs the whole
// type to delete it. parser_ is declared after form_, so it is destroyed before the form it refers
// to.
OpenTdbBankReader::~OpenTdbBankReader() = default;
void OpenTdbBankReader::Feed(std::string_view bytes) { parser_->Feed(bytes); }
void OpenTdbBankReader::Finish() { parser_->Finish(); }

}  // namespace vellicor

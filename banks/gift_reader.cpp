/*
 * Turns GIFT text, fed in pieces of any size, into typed questions or into problems at their bank
 * lines. Feed cuts the pieces into lines, and TakeLine gathers a question's lines in one text with
 * the escapes replaced by marks. A blank line, or Finish at the end, hands that text to
 * ReadQuestion, which reads the answers in braces first, then the question's own text, and passes
 * the result to TypeQuestion. Offsets into the gathered text are turned back into line numbers
 * through line_starts_. Finish must follow the last Feed, or a question without a blank line after
 * it is never handed on.
 */
#include "banks/gift_reader.h"

#include <algorithm>
#include <cstdlib>

#include "banks/html_text.h"
#include "console/ascii_case.h"

namespace vellicor {

namespace {

// Far more than a question of nine lines, nine answers and sixteen comment lines takes, even
// written on one line.
constexpr std::size_t kMaxText = 1 << 16;

// An escaped character stands in the text as a byte that no UTF-8 holds, so that the markup
// is found by plain searches: \~ \= \# \{ \} \: \\ as 0xF8 to 0xFE, \n as 0xFF.
constexpr unsigned char kFirstMark = 0xF8;
// Lies above the marks of the escaped characters, so Lines::Add must test for it before it looks a
// mark up in kGiftEscaped.
constexpr char kNewLine = '\xFF';
// A byte of the bank that would read as a mark: still no UTF-8, so still refused as such.
constexpr char kNotUtf8 = '\xF5';

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool HasOnlyBlanksTabsOrReturns(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string_view TrimmedStart(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

std::size_t SkipSpace(std::string_view text, std::size_t at, std::size_t to) {
  while (at < to && IsSpace(text[at])) ++at;
  return at;
}

// Never goes below `from`, so a range of nothing but space becomes empty and the lengths worked
// out from it cannot wrap around.
std::size_t SkipSpaceBack(std::string_view text, std::size_t from, std::size_t to) {
  while (to > from && IsSpace(text[to - 1])) --to;
  return to;
}

using LineStarts = std::vector<std::pair<std::size_t, int>>;

// The bank line of an offset into the marked text.
int LineIn(const LineStarts& starts, std::size_t at) {
  const auto after =
      std::upper_bound(starts.begin(), starts.end(), at,
                       [](std::size_t offset, const std::pair<std::size_t, int>& start) {
                         return offset < start.first;
                       });
  return after == starts.begin() ? (starts.empty() ? 0 : starts.front().second)
                                 : std::prev(after)->second;
}

// Builds the lines of a text from pieces of the marked text: a line break of the bank is a
// blank between words, \n begins a new line, the marks become their characters again.
class Lines {
 public:
  Lines(std::vector<BankText>& out, const LineStarts& starts) : out_(out), starts_(starts) {}

  // `open_` means the last line of out_ is still being filled, and `joining_` that a bank line
  // break was passed and no character has followed yet. From "a", a break and an indented "b"
  // comes the one line "a b".
  void Add(std::string_view piece, std::size_t offset) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const char c = piece[i];
      if (c == '\n') {
        // Without an open line out_ may be empty, or its last line may already be finished, so it
        // is left alone.
        if (open_) DropEndBlanks();
        joining_ = true;
        continue;
      }
      if (joining_ && (c == ' ' || c == '\t')) continue;
      if (c == kNewLine) {
        // Opens a line even when no character came before the mark, so two marks in a row leave an
        // empty line between their neighbours.
        Open(offset + i);
        open_ = false;
        joining_ = false;
        continue;
      }
      // Worked out before Open, which sets `open_`. A character that begins a new line needs no
      // blank before it.
      const bool blank_first = joining_ && open_ && !out_.back().text.empty();
      Open(offset + i);
      if (blank_first) out_.back().text += ' ';
      joining_ = false;
      const auto byte = static_cast<unsigned char>(c);
      // The mark 0xF9, for instance, gives index 1 of kGiftEscaped, which is the equals sign.
      out_.back().text += byte >= kFirstMark ? kGiftEscaped[byte - kFirstMark] : c;
    }
  }
  // Closes the text: blanks at its end are dropped, and a \n at its end leaves an empty line.
  void End(std::size_t offset) {
    // A text to which nothing was added gets no line at all; the callers count on that for missing
    // feedback and empty answers.
    if (started_ && !open_) Open(offset);
    if (open_) DropEndBlanks();
  }

 private:
  void Open(std::size_t at) {
    if (open_) return;
    // A line keeps the bank line of its first character, even when later bank lines are joined to
    // it.
    out_.push_back({"", LineIn(starts_, at)});
    open_ = started_ = true;
  }
  void DropEndBlanks() {
    std::string& text = out_.back().text;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }

  std::vector<BankText>& out_;
  const LineStarts& starts_;
  bool started_ = false;
  bool open_ = false;
  bool joining_ = false;
};

// Takes the words in any case. `right` is written only when the result is true.
bool IsTrueFalse(std::string_view word, bool& right) {
  std::string upper(word);
  for (char& c : upper) c = UpperAscii(c);
  if (upper == "T" || upper == "TRUE") {
    right = true;
    return true;
  }
  if (upper == "F" || upper == "FALSE") {
    right = false;
    return true;
  }
  return false;
}

// The problem of a kind of question that the game has not.
std::string KindProblem(std::string_view kind) {
  return std::string(kind) + ": the game takes multiple-choice and true/false questions only";
}

constexpr std::string_view kRightOrWrong =
    "a game answer is right or wrong: mark one answer with = and the others with ~";

}  // namespace

void GiftBankReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    // The inner minimum keeps the subtraction from wrapping around. With 65530 bytes held and 10
    // more coming, there is room for 6: they are kept, the rest is dropped and the line is
    // flagged.
    const std::size_t room = kMaxText - std::min(kMaxText, line_.size());
    if (part.size() > room) line_too_long_ = true;
    line_ += part.substr(0, room);
    // The unfinished line waits in line_ for the next piece, so a piece may end anywhere, even
    // between a backslash and the character it escapes.
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    TakeLine(line_);
    line_.clear();
    line_too_long_ = false;
    ++line_number_;
  }
}

void GiftBankReader::Finish() {
  // The last line of a bank may have no line break.
  if (!line_.empty()) TakeLine(line_);
  line_.clear();
  EndQuestion();
}

void GiftBankReader::TakeLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line_too_long_) {
    handler_.Problem(line_number_, "line longer than any question holds");
    // Makes EndQuestion drop the whole question, so that no cut text is read as if it were
    // complete.
    text_too_long_ = true;
  }
  if (HasOnlyBlanksTabsOrReturns(line)) return EndQuestion();
  const std::string_view start = TrimmedStart(line);
  // These lines neither end a question nor add to its text, so the bank lines recorded for a
  // question may have gaps.
  if (start.starts_with("//") || start.starts_with("$CATEGORY:")) return;
  if (text_.size() + line.size() > kMaxText) {
    // Told once for a question, however many more of its lines follow.
    if (!text_too_long_) handler_.Problem(line_number_, "question longer than any question holds");
    text_too_long_ = true;
    return;
  }
  if (!text_.empty()) text_ += '\n';
  // Recorded after the break is added, so that the offset is that of the line's own first
  // character. It counts in the marked text, where an escape takes one byte instead of two.
  line_starts_.emplace_back(text_.size(), line_number_);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash that ends the line, or stands before a character with no escape, stays in the
    // text as it is.
    if (c == '\\' && i + 1 < line.size()) {
      const std::size_t escaped = kGiftEscaped.find(line[i + 1]);
      if (escaped != std::string_view::npos) {
        text_ += static_cast<char>(kFirstMark + escaped);
        ++i;
        continue;
      }
      if (line[i + 1] == 'n') {
        text_ += kNewLine;
        ++i;
        continue;
      }
    }
    text_ += static_cast<unsigned char>(c) >= kFirstMark ? kNotUtf8 : c;
  }
}

int GiftBankReader::LineAt(std::size_t at) const { return LineIn(line_starts_, at); }

// Only marks and reports the question; the caller decides whether to stop reading it.
void GiftBankReader::Refuse(std::size_t at, const std::string& message) {
  question_.faulty = true;
  handler_.Problem(LineAt(at), message);
}

void GiftBankReader::EndQuestion() {
  // With several blank lines in a row the text is empty and nothing is read.
  if (!text_.empty() && !text_too_long_) ReadQuestion(text_);
  text_.clear();
  line_starts_.clear();
  text_too_long_ = false;
}

// Joins the lines before reading the HTML, so that an element may open on one line and close on
// another. Every line that comes out is given the number of the first line that went in.
bool GiftBankReader::MakePlain(std::vector<BankText>& texts, bool one_line) {
  if (texts.empty()) return true;
  std::string html;
  for (const BankText& text : texts) {
    // A break of the bank's text is a blank between words, as in HTML.
    if (&text != &texts.front()) html += '\n';
    html += text.text;
  }
  const int line = texts.front().line;
  PlainHtml plain = PlainFromHtml(html);
  if (plain.problem.empty() && one_line && plain.lines.size() > 1)
    plain.problem = "an answer has one line";
  if (!plain.problem.empty()) {
    question_.faulty = true;
    handler_.Problem(line, plain.problem);
    return false;
  }
  texts.clear();
  for (std::string& text : plain.lines) texts.push_back({std::move(text), line});
  // Markup may hold no text at all. An answer still needs its one line, because the caller takes
  // the front of the list.
  if (one_line && texts.empty()) texts.push_back({"", line});
  return true;
}

bool GiftBankReader::MakePlain() {
  if (!MakePlain(question_.question_lines, false) || !MakePlain(general_, false) ||
      !MakePlain(question_.comment_lines, false))
    return false;
  std::vector<BankText> answer;
  // Each answer is read as HTML on its own, and the first one that fails ends the work.
  for (BankText& given : question_.answers) {
    answer.clear();
    answer.push_back(std::move(given));
    if (!MakePlain(answer, true)) return false;
    given = std::move(answer.front());
  }
  return true;
}

void GiftBankReader::ReadQuestion(std::string_view text) {
  handler_.QuestionBegins(LineAt(0));
  question_.Clear(LineAt(0));
  general_.clear();
  bool html = false;
  std::size_t at = SkipSpace(text, 0, text.size());
  if (text.substr(at).starts_with("::")) {
    // Colons escaped in the title are marks by now, so they cannot close it.
    const std::size_t end = text.find("::", at + 2);
    if (end == std::string_view::npos) return Refuse(at, "a title opened with :: is not closed");
    at = SkipSpace(text, end + 2, text.size());
  }
  if (text.substr(at).starts_with("[")) {
    const std::size_t end = text.find(']', at);
    const std::string_view format =
        end == std::string_view::npos ? std::string_view() : text.substr(at + 1, end - at - 1);
    // Only the four known formats are taken off; any other text in brackets stays as part of the
    // question.
    html = format == "html";
    if (html || format == "plain" || format == "moodle" || format == "markdown")
      at = SkipSpace(text, end + 1, text.size());
  }
  // Moves the question's line from its title to its text, which may begin further down.
  question_.line = LineAt(at);
  const std::size_t open = text.find('{', at);
  if (open == std::string_view::npos)
    return Refuse(at, KindProblem("a description (a text without answers)"));
  const std::size_t close = text.find('}', open);
  if (close == std::string_view::npos)
    return Refuse(open, "answers opened with { are not closed with }");
  // When there is no inner brace, `inner` is npos, the greatest value, so the comparison is false.
  if (const std::size_t inner = text.find('{', open + 1); inner < close)
    return Refuse(inner, "a { inside the answers; write \\{ for the character");
  if (const std::size_t second = text.find('{', close); second != std::string_view::npos)
    return Refuse(second, "a second set of answers in braces; a question has one");
  if (!ReadAnswers(text, open, close)) return;

  Lines lines(question_.question_lines, line_starts_);
  const std::size_t before_end = SkipSpaceBack(text, at, open);
  const std::size_t after = SkipSpace(text, close + 1, text.size());
  // For "Grant is {...} in Grant's tomb." text follows the braces, so the result is "Grant is
  // _____ in Grant's tomb.", with the blanks on both sides kept.
  if (after < text.size()) {
    // The missing-word form: the answers stand where the blank to fill is.
    lines.Add(text.substr(at, open - at), at);
    lines.Add("_____", open);
    lines.Add(text.substr(close + 1), close + 1);
  } else {
    lines.Add(text.substr(at, before_end - at), at);
  }
  lines.End(open);
  // Comes after the GIFT markup is split, so that each text is read as HTML by itself, and before
  // the two kinds of feedback are joined.
  if (html && !MakePlain()) return;
  question_.comment_lines.insert(question_.comment_lines.begin(), general_.begin(), general_.end());
  TypeQuestion(question_, shuffle_, typing_, handler_);
}

bool GiftBankReader::ReadAnswers(std::string_view text, std::size_t open, std::size_t close) {
  std::size_t end = close;
  // The general feedback is cut off first; otherwise its # signs would be read as the start of the
  // last answer's feedback.
  const std::size_t general = text.substr(0, close).find("####", open);
  if (general != std::string_view::npos) {
    end = general;
    Lines lines(general_, line_starts_);
    const std::size_t from = SkipSpace(text, general + 4, close);
    lines.Add(text.substr(from, SkipSpaceBack(text, from, close) - from), from);
    lines.End(close);
  }
  const std::size_t from = SkipSpace(text, open + 1, end);
  const std::size_t to = SkipSpaceBack(text, from, end);
  const std::string_view answers = text.substr(from, to - from);
  if (answers.empty()) {
    Refuse(open, KindProblem("an essay question"));
    return false;
  }
  if (answers.front() == '#') {
    Refuse(open, KindProblem("a numerical question"));
    return false;
  }
  bool right = false;
  // Takes the word before the first #, or the whole text when there is none: "FALSE#No.#Yes."
  // gives "FALSE".
  const std::size_t head_end =
      SkipSpaceBack(answers, 0, std::min(answers.find('#'), answers.size()));
  if (IsTrueFalse(answers.substr(0, head_end), right)) {
    ReadTrueFalse(text, from + head_end, to, right);
    return !question_.faulty;
  }
  // Only right answers: matching pairs ("a -> b") or the texts of a short answer.
  if (answers.find('~') == std::string_view::npos) {
    if (answers.front() != '=') {
      Refuse(open, "answers in braces begin with = or ~");
    } else {
      Refuse(open,
             KindProblem(answers.find("->") != std::string_view::npos ? "a matching question"
                                                                      : "a short answer question"));
    }
    return false;
  }
  return ReadChoices(text, from, to);
}

void GiftBankReader::ReadTrueFalse(std::string_view text, std::size_t from, std::size_t to,
                                   bool right) {
  // True is always the first answer and False the second, so the number of the right one follows
  // from `right` alone.
  question_.answers = {{"True", LineAt(from)}, {"False", LineAt(from)}};
  question_.correct = {right ? "1" : "2", LineAt(from)};
  // {TRUE#feedback for the wrong answer#feedback for the right one}
  from = SkipSpace(text, from, to);
  if (from >= to || text[from] != '#') return;
  const std::size_t second = text.substr(0, to).find('#', from + 1);
  const std::size_t wrong_end = second == std::string_view::npos ? to : second;
  // Feedback for the wrong answer is counted unless it is blank; its text is not kept.
  if (SkipSpace(text, from + 1, wrong_end) < wrong_end) ++left_out_feedback_;
  if (second == std::string_view::npos) return;
  Lines lines(question_.comment_lines, line_starts_);
  const std::size_t start = SkipSpace(text, second + 1, to);
  lines.Add(text.substr(start, to - start), start);
  lines.End(to);
}

// Each answer runs from its marker to the next = or ~ that is not escaped, or to the end. Since
// `end` is always beyond `at`, the loop moves on every time.
bool GiftBankReader::ReadChoices(std::string_view text, std::size_t from, std::size_t to) {
  if (text[from] != '=' && text[from] != '~') {
    Refuse(from, "text before the first answer's = or ~");
    return false;
  }
  int rights = 0;
  std::size_t at = from;
  while (at < to) {
    const char marker = text[at];
    std::size_t end = at + 1;
    while (end < to && text[end] != '=' && text[end] != '~') ++end;
    std::size_t start = at + 1;
    bool right = marker == '=';
    if (start < end && text[start] == '%') {
      const std::size_t weight_end = text.substr(0, end).find('%', start + 1);
      if (weight_end == std::string_view::npos) {
        Refuse(at, "a weight opened with % is not closed");
        return false;
      }
      const std::string weight(text.substr(start + 1, weight_end - start - 1));
      char* parsed_end = nullptr;
      const double value = std::strtod(weight.c_str(), &parsed_end);
      // The empty weight needs its own test, because strtod stops at once at the terminator, just
      // as after a full number. So ~%100% is right and ~%0% wrong, while ~%50% and =%0% are
      // refused.
      if (weight.empty() || *parsed_end != '\0' || (value != 100 && value != 0) ||
          (marker == '=' && value != 100)) {
        Refuse(at, std::string(kRightOrWrong));
        return false;
      }
      right = value == 100;
      start = weight_end + 1;
    }
    // Without a # the search gives npos, and the minimum turns it into the answer's end, which
    // means no feedback.
    const std::size_t hash = std::min(text.substr(0, end).find('#', start), end);
    const std::size_t answer_start = SkipSpace(text, start, hash);
    const std::size_t answer_end = SkipSpaceBack(text, answer_start, hash);
    const std::string_view answer = text.substr(answer_start, answer_end - answer_start);
    // Reading goes on, so later answers can report their faults too; the flag set here makes the
    // final result false. Below, only the first line of an answer is kept.
    if (answer.find(kNewLine) != std::string_view::npos) Refuse(at, "an answer has one line");
    std::vector<BankText> answer_lines;
    Lines answer_text(answer_lines, line_starts_);
    answer_text.Add(answer, answer_start);
    answer_text.End(at);
    question_.answers.push_back(
        {answer_lines.empty() ? std::string() : answer_lines.front().text, LineAt(at)});
    const std::size_t feedback = hash < end ? SkipSpace(text, hash + 1, end) : end;
    if (right) {
      if (++rights == 2) {
        Refuse(at, std::string(kRightOrWrong));
        return false;
      }
      // Must come after the answer is added, since the size of the list is then its number,
      // counted from 1.
      question_.correct = {std::to_string(question_.answers.size()), LineAt(at)};
      Lines comment(question_.comment_lines, line_starts_);
      comment.Add(text.substr(feedback, SkipSpaceBack(text, feedback, end) - feedback), feedback);
      comment.End(end);
    } else if (feedback < end) {
      ++left_out_feedback_;
    }
    at = end;
  }
  if (rights == 0) {
    Refuse(from, "no answer is marked right with = or %100%");
    return false;
  }
  return !question_.faulty;
}

}  // namespace vellicor

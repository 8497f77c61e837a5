#include "banks/question_typing.h"

#include <algorithm>
#include <utility>

#include "banks/byte_words.h"
#include "banks/file_text.h"
#include "banks/shown_text.h"
#include "console/number_text.h"
#include "console/utf8.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr char kRefusedMark = '?';

// The number of a correct answer given as a letter, A (or a) for the first.
int LetterNumber(std::string_view text) {
  if (text.size() != 1) return 0;
  const char c = text[0];
  if (c >= 'A' && c < 'A' + kMaxAnswers) return c - 'A' + 1;
  if (c >= 'a' && c < 'a' + kMaxAnswers) return c - 'a' + 1;
  return 0;
}

// Whether the text names two answers or more, by number or letter, as a quiz template's
// "Correct answer(s)" does: "1,3", "A, C".
bool NamesSeveral(std::string_view text) {
  int named = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of(",;", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(at, end - at);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    const bool digit = part.size() == 1 && part[0] >= '1' && part[0] <= '0' + kMaxAnswers;
    if (!digit && LetterNumber(part) == 0) return false;
    ++named;
    at = end + 1;
  }
  return named >= 2;
}

// The combining accents, which go with the letter before them.
bool IsAccent(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The first character of the text that has no form in the file even in its plain form, and
// how many characters of the text come before it.
std::pair<char32_t, int> FirstWithoutForm(std::string_view utf8, Punctuation punctuation) {
  int before = 0;
  std::string plain, bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    // A letter and its accents, which may compose.
    std::size_t end = at;
    int characters = 0;
    do {
      const Utf8Sequence sequence = DecodeUtf8(utf8.substr(end));
      end += std::max<std::size_t>(sequence.length, 1);
      ++characters;
      if (end == utf8.size()) break;
    } while (IsAccent(DecodeUtf8(utf8.substr(end)).code_point));
    plain.clear();
    bytes.clear();
    Replacements unused;
    AppendPlainText(utf8.substr(at, end - at), punctuation, plain, unused);
    if (const std::optional<CharacterFault> fault = AppendFileText(plain, bytes)) {
      const int within =
          static_cast<int>(Utf8Characters(std::string_view(plain).substr(0, fault->offset)));
      return {fault->code_point, before + std::min(within, characters - 1)};
    }
    before += characters;
    at = end;
  }
  return {0, before};
}

}  // namespace

std::vector<std::string_view> WrappedLines(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> lines;
  AppendWrappedLines(text, limit, lines);
  return lines;
}

void AppendWrappedLines(std::string_view text, std::size_t limit,
                        std::vector<std::string_view>& lines) {
  const std::size_t first = lines.size();
  while (text.size() > limit) {
    std::size_t cut = text.substr(0, limit + 1).rfind(' ');
    std::string_view line = text.substr(0, cut == std::string_view::npos ? 0 : cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) {
      line = text.substr(0, limit);
      cut = limit;
    } else {
      while (cut < text.size() && text[cut] == ' ') ++cut;
    }
    lines.push_back(line);
    text.remove_prefix(cut);
  }
  if (!text.empty() || lines.size() == first) lines.push_back(text);
}

void QuestionTyping::Begin(int line, bool shuffle) {
  line_ = line;
  shuffle_ = shuffle;
  question_hash_ = QuestionLinesHash{};
  no_form_lines_.clear();
  faulty_ = false;
  answers_given_ = 0;
  question_ = answers_ = comments_ = Stage{};
  correct_.clear();
  correct_line_ = line;
}

bool QuestionTyping::Type(std::string_view utf8, int line, int column, std::size_t limit,
                          std::string_view what, std::string& slot) {
  const std::size_t start = slot.size();
  // Punctuation made plain and accents composed are all characters without a form: a text
  // that has none is taken as it stands.
  std::optional<CharacterFault> fault = AppendFileText(utf8, slot);
  if (fault && fault->kind == CharacterFault::Kind::kNoForm) {
    slot.resize(start);
    plain_.clear();
    AppendPlainText(utf8, rules_.punctuation, plain_, rules_.replaced ? *rules_.replaced : unused_);
    fault = AppendFileText(plain_, slot);
  }
  if (fault) {
    if (fault->kind != CharacterFault::Kind::kNoForm) {
      Report(line, CharacterFaultText(*fault));
    } else if (std::find(no_form_lines_.begin(), no_form_lines_.end(), line) ==
               no_form_lines_.end()) {
      // Where the bank has it, as the author sees the line.
      no_form_lines_.push_back(line);
      const auto [character, before] = FirstWithoutForm(utf8, rules_.punctuation);
      const int start = columns_ ? columns_->CharacterColumn(line, column) : column;
      Report(line, NoFormProblem(character, line, start + before));
    } else {
      faulty_ = true;
    }
    return false;
  }
  if (slot.size() - start > limit) {
    // Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
    std::string message(what);
    message.append(" longer than ").append(std::to_string(limit)).append(" characters");
    Report(line, message);
    return false;
  }
  return true;
}

const std::vector<std::string_view>& QuestionTyping::TypedLines(std::string_view utf8, int line,
                                                                int column, std::string_view what) {
  typed_.clear();
  wrapped_.clear();
  if (!Type(utf8, line, column, std::string::npos, what, typed_)) {
    wrapped_.emplace_back(&kRefusedMark, 1);
  } else {
    AppendWrappedLines(typed_, kTextLimit, wrapped_);
    if (wrapped_.size() > 1 && rules_.wrapped) ++*rules_.wrapped;
  }
  return wrapped_;
}

void QuestionTyping::QuestionLine(std::string_view utf8, int line, int column) {
  part_ = {TypedPart::Kind::kQuestion};
  if (shuffle_) question_hash_.Add(utf8);
  if (question_.ended) {
    if (utf8.empty()) return;
    Report(line, question_.count == kMaxQuestionLines
                     ? "more than 9 question lines"
                     : "question line after an empty one, which ends the question");
    return;
  }
  for (const std::string_view text : TypedLines(utf8, line, column, "question line")) {
    if (question_.ended) {
      Report(line, question_.count == kMaxQuestionLines
                       ? "more than 9 question lines, wrapped onto the lines a question has"
                       : "question line after an empty one, which ends the question");
      return;
    }
    TakeQuestionLine(text, line);
  }
}

void QuestionTyping::TakeQuestionLine(std::string_view text, int line) {
  const int i = ++question_.count;
  std::string& slot = entry_.QuestionLines[i];
  slot.assign(text);
  // Further question lines carry no prefix: one that begins as the first answer would end
  // the question when the file is read.
  if (i > 1 && IsAnswerLine(slot, 1))
    Report(line, "a question line beginning \"1>\" would be read as the first answer");
  if (i == kMaxQuestionLines) {
    question_.ended = true;
  } else if (slot.empty()) {
    --question_.count;
    question_.ended = true;
  }
}

void QuestionTyping::Answer(std::string_view utf8, int line, int column) {
  part_ = {TypedPart::Kind::kAnswer, ++answers_given_};
  if (answers_.ended) {
    if (utf8.empty()) return;
    Report(line, answers_.count == kMaxAnswers
                     ? "more than 9 answers"
                     : "answer after an empty one, which ends the answers");
    return;
  }
  const int k = ++answers_.count;
  std::string& slot = entry_.AnswerLines[k];
  // The answer's prefix, then its text, which is never longer than the writer would cut.
  StartAnswerLine(k, slot);
  if (!Type(utf8, line, column, kAnswerLimit, "answer", slot))
    slot = AnswerLine(k, {&kRefusedMark, 1});
  if (shuffle_) answer_texts_[k - 1].assign(utf8);
  const bool empty = TextOf(slot).empty();
  if (k == kMaxAnswers) {
    answers_.ended = true;
  } else if (empty) {
    --answers_.count;
    answers_.ended = true;
  }
}

void QuestionTyping::Correct(std::string_view text, int line) {
  correct_.assign(text);
  correct_line_ = line;
}

void QuestionTyping::CommentLine(std::string_view utf8, int line, int column) {
  part_ = {TypedPart::Kind::kComment};
  if (comments_.ended) {
    if (utf8.empty()) return;
    Report(line, comments_.count == kMaxCommentLines
                     ? "more than 16 comment lines"
                     : "comment line after an empty one, which ends the comment");
    return;
  }
  for (const std::string_view text : TypedLines(utf8, line, column, "comment line")) {
    if (comments_.ended) {
      Report(line, comments_.count == kMaxCommentLines
                       ? "more than 16 comment lines, wrapped onto the lines a comment has"
                       : "comment line after an empty one, which ends the comment");
      return;
    }
    TakeCommentLine(text, line);
  }
}

void QuestionTyping::TakeCommentLine(std::string_view text, int line) {
  const int c = ++comments_.count;
  std::string& slot = entry_.CommentLines[c];
  slot.assign(text);
  // Further comment lines carry no prefix: one that begins as a record begins would start
  // another question when the file is read.
  if (c > 1 && (StartOf(slot) == LineStart::kFirstQuestion || IsAnswerLine(slot, 1)))
    Report(line, "a comment line beginning \"" + slot.substr(0, kPrefixLength) +
                     "\" would be read as the next question");
  if (c == kMaxCommentLines) {
    comments_.ended = true;
  } else if (slot.empty()) {
    if (c > 1) --comments_.count;
    comments_.ended = true;
  }
}

const EntryBuffers* QuestionTyping::Finish() {
  // The screens ask for one more line after the last one given: empty, it ends the stage,
  // but as a ninth question line, a ninth answer or a sixteenth comment line it counts.
  if (!question_.ended && question_.count == kMaxQuestionLines - 1)
    entry_.QuestionLines[++question_.count].clear();
  if (question_.count == 0) entry_.QuestionLines[1].clear();
  PrefixFirstQuestionLine(entry_.QuestionLines[1]);
  entry_.QuestionCount = static_cast<float>(question_.count);

  // The answers the bank gave, which alone are put in order: not the empty ninth.
  const int given = answers_.count;
  if (!answers_.ended && answers_.count == kMaxAnswers - 1) {
    ++answers_.count;
    entry_.AnswerLines[kMaxAnswers] = AnswerLine(kMaxAnswers, "");
  }
  entry_.AnswerCount = static_cast<float>(answers_.count);
  part_ = {TypedPart::Kind::kAnswers};
  if (answers_.count < kMinAnswers) Report(line_, "fewer than 2 answers");
  part_ = {TypedPart::Kind::kCorrect};

  const std::string_view correct = WithoutOuterBlanks(correct_);
  float number = static_cast<float>(LetterNumber(correct));
  // A number too large to be held names no answer either.
  if (number == 0) number = TryNumericValue(correct).value_or(-1);
  std::optional<std::string> correct_line = CorrectAnswerLineFor(number);
  int named = correct_line ? NamedAnswerOf(*correct_line) : -1;
  const int by_text = named < 1 || named > answers_.count ? AnswerOfText(correct) : 0;
  if (by_text > 0) {
    correct_line = CorrectAnswerLineFor(static_cast<float>(by_text));
    named = by_text;
  }
  // What is taken, for the answers this question has: said only with a problem.
  const auto taken = [this] {
    const int most = std::clamp(answers_.count, 1, kMaxAnswers);
    return "give a number 1-" + std::to_string(most) + ", a letter A-" +
           static_cast<char>('A' + most - 1) + " or the text of one answer";
  };
  if (correct.empty()) {
    Report(correct_line_, "no correct answer given");
  } else if (by_text < 0) {
    Report(correct_line_, "correct answer \"" + Excerpt(correct) +
                              "\" is the text of more than one answer: " + taken());
  } else if (NamesSeveral(correct) && AnswerOfText(correct) == 0) {
    // Read as a number, "1,3" would be 1.
    Report(correct_line_, "correct answer \"" + Excerpt(correct) +
                              "\" names more than one answer: a game answer is right or wrong: "
                              "name one");
  } else if (named < 1 || named > answers_.count) {
    Report(correct_line_, "correct answer \"" + Excerpt(correct) +
                              "\" names no answer and is the text of none: " + taken());
  } else if (shuffle_ && !faulty_) {
    entry_.CorrectAnswerLine = *CorrectAnswerLineFor(static_cast<float>(PutInOrder(named, given)));
  } else {
    entry_.CorrectAnswerLine = *correct_line;
  }

  if (!comments_.ended && comments_.count == kMaxCommentLines - 1)
    entry_.CommentLines[++comments_.count].clear();
  if (comments_.count == 0) {
    comments_.count = 1;
    entry_.CommentLines[1].clear();
  }
  PrefixFirstCommentLine(entry_.CommentLines[1]);
  entry_.CommentCount = static_cast<float>(comments_.count);
  part_ = {};
  return faulty_ ? nullptr : &entry_;
}

int QuestionTyping::AnswerOfText(std::string_view text) {
  std::string plain, bytes;
  Replacements unused;
  AppendPlainText(text, rules_.punctuation, plain, unused);
  if (AppendFileText(plain, bytes)) return 0;
  int found = 0;
  for (int k = 1; k <= answers_.count; ++k) {
    if (WithoutOuterBlanks(TextOf(entry_.AnswerLines[k])) != bytes) continue;
    if (found != 0) return -1;
    found = k;
  }
  return found;
}

int QuestionTyping::PutInOrder(int correct, int given) {
  // Every bank of that form takes this road: the storage is kept from question to question.
  order_texts_.assign(answer_texts_.begin(), answer_texts_.begin() + given);
  const std::vector<int> order = StableAnswerOrder(question_hash_, order_texts_);
  for (int k = 1; k <= given; ++k) typed_answers_[k - 1].assign(TextOf(entry_.AnswerLines[k]));
  int placed = correct;
  for (int place = 1; place <= given; ++place) {
    const int answer = order[place - 1];
    std::string& slot = entry_.AnswerLines[place];
    StartAnswerLine(place, slot);
    slot.append(typed_answers_[answer]);
    if (answer + 1 == correct) placed = place;
  }
  return placed;
}

void QuestionTyping::Report(int line, const std::string& message) {
  faulty_ = true;
  problems_.Problem(line, message);
}

}  // namespace vellicor

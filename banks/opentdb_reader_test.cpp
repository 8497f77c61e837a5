/*
 * Tests the reader from raw JSON to typed questions and problems, and the text decoders on their
 * own. The reader's tests feed a small bank through FeedAll into a BankCollector, then compare the
 * collected problems, entries and file with what is expected. Most are tables of cases run in a
 * loop, with SCOPED_TRACE naming the case that fails. A new reader and collector are made for each
 * run, since the decided encoding stays with the reader.
 */
#include "banks/opentdb_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "banks/bank_collector_test.h"
#include "banks/opentdb_text.h"

namespace vellicor {
namespace {

// The same four questions in each of the API's encodings, as it answers them.
const char kHtml[] = R"({"response_code":0,"results":[
{"type":"multiple","difficulty":"easy","category":"Entertainment: Books","question":"Who wrote &quot;Le Petit Prince&quot;?","correct_answer":"Antoine de Saint-Exup&eacute;ry","incorrect_answers":["Victor Hugo","Jules Verne","Albert Camus"]},
{"type":"boolean","difficulty":"medium","category":"Science &amp; Nature","question":"The sun&#039;s light takes about 8 minutes to reach Earth.","correct_answer":"True","incorrect_answers":["False"]},
{"type":"multiple","difficulty":"hard","category":"Science: Computers","question":"What does &lt;b&gt; mean in HTML?","correct_answer":"Bold","incorrect_answers":["Big","Block","Break"]},
{"type":"boolean","difficulty":"easy","category":"General Knowledge","question":"&Aring;ngstr&ouml;m is a unit of weight.","correct_answer":"False","incorrect_answers":["True"]}]})";

// Its first result already holds %20, which settles url3986. Accented letters are the percent
// forms of their UTF-8 bytes, as in %C3%A9 for the &eacute; of the HTML bank, while plain words
// such as "Bold" look the same in both.
const char kUrl3986[] = R"({"response_code":0,"results":[
{"type":"multiple","difficulty":"easy","category":"Entertainment%3A%20Books","question":"Who%20wrote%20%22Le%20Petit%20Prince%22%3F","correct_answer":"Antoine%20de%20Saint-Exup%C3%A9ry","incorrect_answers":["Victor%20Hugo","Jules%20Verne","Albert%20Camus"]},
{"type":"boolean","difficulty":"medium","category":"Science%20%26%20Nature","question":"The%20sun%27s%20light%20takes%20about%208%20minutes%20to%20reach%20Earth.","correct_answer":"True","incorrect_answers":["False"]},
{"type":"multiple","difficulty":"hard","category":"Science%3A%20Computers","question":"What%20does%20%3Cb%3E%20mean%20in%20HTML%3F","correct_answer":"Bold","incorrect_answers":["Big","Block","Break"]},
{"type":"boolean","difficulty":"easy","category":"General%20Knowledge","question":"%C3%85ngstr%C3%B6m%20is%20a%20unit%20of%20weight.","correct_answer":"False","incorrect_answers":["True"]}]})";

// urlLegacy: url3986 with a + for each blank.
const char kUrlLegacy[] = R"({"response_code":0,"results":[
{"type":"multiple","difficulty":"easy","category":"Entertainment%3A+Books","question":"Who+wrote+%22Le+Petit+Prince%22%3F","correct_answer":"Antoine+de+Saint-Exup%C3%A9ry","incorrect_answers":["Victor+Hugo","Jules+Verne","Albert+Camus"]},
{"type":"boolean","difficulty":"medium","category":"Science+%26+Nature","question":"The+sun%27s+light+takes+about+8+minutes+to+reach+Earth.","correct_answer":"True","incorrect_answers":["False"]},
{"type":"multiple","difficulty":"hard","category":"Science%3A+Computers","question":"What+does+%3Cb%3E+mean+in+HTML%3F","correct_answer":"Bold","incorrect_answers":["Big","Block","Break"]},
{"type":"boolean","difficulty":"easy","category":"General+Knowledge","question":"%C3%85ngstr%C3%B6m+is+a+unit+of+weight.","correct_answer":"False","incorrect_answers":["True"]}]})";

// Only the "results" array, as a script may save it.
const char kBase64Results[] = R"([
{"type":"bXVsdGlwbGU=","difficulty":"ZWFzeQ==","category":"RW50ZXJ0YWlubWVudDogQm9va3M=","question":"V2hvIHdyb3RlICJMZSBQZXRpdCBQcmluY2UiPw==","correct_answer":"QW50b2luZSBkZSBTYWludC1FeHVww6lyeQ==","incorrect_answers":["VmljdG9yIEh1Z28=","SnVsZXMgVmVybmU=","QWxiZXJ0IENhbXVz"]},
{"type":"Ym9vbGVhbg==","difficulty":"bWVkaXVt","category":"U2NpZW5jZSAmIE5hdHVyZQ==","question":"VGhlIHN1bidzIGxpZ2h0IHRha2VzIGFib3V0IDggbWludXRlcyB0byByZWFjaCBFYXJ0aC4=","correct_answer":"VHJ1ZQ==","incorrect_answers":["RmFsc2U="]},
{"type":"bXVsdGlwbGU=","difficulty":"aGFyZA==","category":"U2NpZW5jZTogQ29tcHV0ZXJz","question":"V2hhdCBkb2VzIDxiPiBtZWFuIGluIEhUTUw/","correct_answer":"Qm9sZA==","incorrect_answers":["Qmln","QmxvY2s=","QnJlYWs="]},
{"type":"Ym9vbGVhbg==","difficulty":"ZWFzeQ==","category":"R2VuZXJhbCBLbm93bGVkZ2U=","question":"w4VuZ3N0csO2bSBpcyBhIHVuaXQgb2Ygd2VpZ2h0Lg==","correct_answer":"RmFsc2U=","incorrect_answers":["VHJ1ZQ=="]}])";

// One question as it should come out, whichever encoding it came in.
struct Expected {
  std::string question;
  std::vector<std::string> answers;  // the right one first
};

// Besides the decoding, this checks the change of character set: the two UTF-8 bytes C3 A9 of the
// input come out as the single byte 0x82. The expected question lines carry the "q>" that begins a
// typed question.
TEST(OpenTdbBankTest, EachEncodingGivesTheSameQuestionFile) {
  const std::vector<Expected> expected = {
      {"q>Who wrote \"Le Petit Prince\"?",
       {"Antoine de Saint-Exup\x82ry", "Victor Hugo", "Jules Verne", "Albert Camus"}},
      {"q>The sun's light takes about 8 minutes to reach Earth.", {"True", "False"}},
      {"q>What does <b> mean in HTML?", {"Bold", "Big", "Block", "Break"}},
      {"q>\x8Fngstr\x94m is a unit of weight.", {"False", "True"}},
  };
  // The file of the first run; the runs of the other encodings and steps have to match it byte for
  // byte, the order of the answers included.
  std::string first_file;
  for (const char* bank : {kHtml, kUrl3986, kUrlLegacy, kBase64Results}) {
    // Each bank is fed with both steps, so that the result cannot depend on how the bytes are cut
    // up.
    for (const std::size_t step : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE(std::string(bank).substr(0, 60) + " step " + std::to_string(step));
      BankCollector collected;
      OpenTdbBankReader reader(collected);
      FeedAll(reader, bank, step);
      EXPECT_EQ(collected.problems, std::vector<std::string>{});
      // ASSERT rather than EXPECT: the loop below indexes the entries by the expected count and
      // would run past the end if some were lacking.
      ASSERT_EQ(collected.entries.size(), expected.size());
      for (std::size_t q = 0; q < expected.size(); ++q) {
        const EntryBuffers& entry = collected.entries[q];
        // The lines of a question and its answers are counted from 1 in an entry.
        EXPECT_EQ(entry.QuestionLines[1], expected[q].question);
        std::vector<std::string> answers;
        for (int k = 1; k <= static_cast<int>(entry.AnswerCount); ++k)
          answers.emplace_back(TextOf(entry.AnswerLines[k]));
        // The right answer is looked up through the entry's correct-answer line, as its position
        // is not known beforehand.
        EXPECT_EQ(TextOf(entry.AnswerLines[NamedAnswerOf(entry.CorrectAnswerLine)]),
                  expected[q].answers.front());
        // Two answers mean a true/false question here, whose order is fixed. The last question
        // shows it: "False" is right and expected first, yet the answers still stand as True,
        // False.
        if (answers.size() == 2) {
          EXPECT_EQ(answers, (std::vector<std::string>{"True", "False"}));
        } else {
          // With four answers only the set is compared, both sides sorted, because the reader puts
          // them in an order of its own. That this order is the same in each encoding is left to
          // the comparison of the files.
          std::vector<std::string> given = expected[q].answers;
          std::sort(answers.begin(), answers.end());
          std::sort(given.begin(), given.end());
          EXPECT_EQ(answers, given);
        }
      }
      if (first_file.empty()) first_file = collected.file;
      EXPECT_EQ(collected.file, first_file);
    }
  }
  // The right answer, given first, does not stay first in every question of four.
  BankCollector collected;
  OpenTdbBankReader reader(collected);
  FeedAll(reader, kHtml);
  // Entries 0 and 2 are the multiple-choice questions. The other two keep True before False, so
  // the place of their right answer tells nothing about the reordering.
  EXPECT_TRUE(NamedAnswerOf(collected.entries[0].CorrectAnswerLine) != 1 ||
              NamedAnswerOf(collected.entries[2].CorrectAnswerLine) != 1);
}

// The list of results is empty in these banks, and that must add no problem of its own: the code's
// message is the only one expected. Code 7 stands for those outside the known range.
TEST(OpenTdbBankTest, AResponseCodeOtherThanZeroIsOneProblemThatSaysWhatItMeans) {
  struct Case {
    int code;
    std::string problem;
  };
  const Case cases[] = {
      {1, "1: response code 1: no results; the database has too few questions for the query"},
      {2, "1: response code 2: invalid parameter; the query's arguments are not valid"},
      {3, "1: response code 3: token not found; the session token does not exist"},
      {4,
       "1: response code 4: token empty; the session token has given every question for "
       "the query: reset it"},
      {5, "1: response code 5: rate limit; the database answers each address once in 5 seconds"},
      {7, "1: response code 7, which the database does not give"},
  };
  // The whole bank is on one line, hence the "1:" that begins each expected problem.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BankCollector collected;
    OpenTdbBankReader reader(collected);
    FeedAll(reader, "{\"response_code\":" + std::to_string(c.code) + ",\"results\":[]}");
    EXPECT_EQ(collected.problems, std::vector<std::string>{c.problem});
  }
}

// Each case spoils one result and expects exactly the problems listed, with no question handed on.
// They follow the order of the reader's checks only loosely: some fail on the members, some on
// decoding, some on the type, and the last ones in the typing, whose problems must still name the
// member of the bank they came from.
TEST(OpenTdbBankTest, AFaultyResultIsRefusedAtTheLineItsObjectBegins) {
  struct Case {
    std::string result;
    std::vector<std::string> problems;
  };
  // The 78 characters are one more than the 77 an answer may have. With an empty array of wrong
  // answers only the right one is left, so the typing finds fewer than 2 answers, and the problem
  // is put on "incorrect_answers", where one is lacking.
  const Case cases[] = {
      {R"({"type":"text","question":"q","correct_answer":"a","incorrect_answers":["b"]})",
       {"2: question 1: the type \"text\" is neither \"multiple\" nor \"boolean\""}},
      {R"({"type":"boolean","question":"q","correct_answer":"Yes","incorrect_answers":["No"]})",
       {"2: question 1: a true/false question's correct answer is \"True\" or \"False\""}},
      {R"({"type":"multiple","correct_answer":"a","incorrect_answers":["b"]})",
       {"2: question 1: no \"question\""}},
      {R"({"type":"multiple","question":"q","correct_answer":"a","incorrect_answers":"b"})",
       {"2: question 1: \"incorrect_answers\" is an array of strings"}},
      {R"({"type":"bXVsdGlwbGU=","question":"!!","correct_answer":"YQ==","incorrect_answers":["Yg=="]})",
       {"2: question 1, \"question\": a text that is not base64 as the others"}},
      {R"({"type":"multiple","question":"Nul &#0; here","correct_answer":"a","incorrect_answers":["b"]})",
       {"2: question 1, \"question\": \"&#0;\" names no character"}},
      {R"({"type":"multiple","question":"q","correct_answer":"a","incorrect_answers":["&#xDFFF;"]})",
       {"2: question 1, incorrect answer 1: \"&#xDFFF;\" names no character"}},
      {R"({"question":"q","answers":["a","b"],"correct":1})",
       {"2: question 1: this looks like the JSON form for scripts (\"answers\", \"correct\"): "
        "give --from json"}},
      {R"({"type":"multiple","question":"q","correct_answer":")" + std::string(78, 'x') +
           R"(","incorrect_answers":["b"]})",
       {"2: question 1, \"correct_answer\": answer longer than 77 characters"}},
      // The wrong answers are numbered as the bank gives them, whatever their order after.
      {R"({"type":"multiple","question":"q","correct_answer":"a","incorrect_answers":["b",")" +
           std::string(78, 'x') + R"("]})",
       {"2: question 1, incorrect answer 2: answer longer than 77 characters"}},
      {R"({"type":"multiple","question":"q","correct_answer":"a","incorrect_answers":[]})",
       {"2: question 1, \"incorrect_answers\": fewer than 2 answers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    BankCollector collected;
    OpenTdbBankReader reader(collected);
    FeedAll(reader, "[\n" + c.result + "]");
    EXPECT_EQ(collected.problems, c.problems);
    // A result with a problem must not reach the handler as a question as well.
    EXPECT_EQ(collected.questions, 0);
  }
}

// The encoding is the whole answer's: decided at the first result whose texts tell it, so that
// a + of an HTML text is no blank and a result of plain words in a url answer is read alike.
TEST(OpenTdbBankTest, TheEncodingIsDecidedOnceForTheWholeBank) {
  struct Case {
    const char* name;
    std::vector<std::string> questions;  // each with the answers "a" and "b"
    std::vector<std::string> decoded;
    std::vector<std::string> problems;
  };
  // In "1+1=?" the + alone would tell urlLegacy, but the = tells HTML first. In "C++" the first +
  // is followed by another and the second ends the text, so neither counts and the next result
  // decides. "Photosynthesis%3F" tells only that it is a url form, which the + after it settles as
  // urlLegacy. Once url3986 or urlLegacy is settled, a text that does not fit is a problem of its
  // own question, and the questions before it stand.
  const Case cases[] = {
      {"a + of HTML after a blank", {"What is 1+1?", "1+1"}, {"What is 1+1?", "1+1"}, {}},
      {"a + of HTML in a first result without a blank", {"1+1=?"}, {"1+1=?"}, {}},
      {"a + that no blank can be", {"C++", "Who+wrote+it%3F"}, {"C++", "Who wrote it?"}, {}},
      {"urlLegacy told by its first result",
       {"Who+wrote+%22Hamlet%22%3F", "C%2B%2B+or+C%23%3F", "Photosynthesis"},
       {"Who wrote \"Hamlet\"?", "C++ or C#?", "Photosynthesis"},
       {}},
      {"urlLegacy told by a later result",
       {"Photosynthesis", "Capital+of+France%3F"},
       {"Photosynthesis", "Capital of France?"},
       {}},
      {"url3986, then a + it never writes",
       {"Who%20wrote%20it%3F", "1+1"},
       {"Who wrote it?"},
       {"2: question 2, \"question\": a text that is not url3986 as the others"}},
      {"a url form not yet told apart, then urlLegacy",
       {"Photosynthesis%3F", "Who+is+it%3F"},
       {"Photosynthesis?", "Who is it?"},
       {}},
      {"urlLegacy, then a blank",
       {"Who+wrote+it%3F", "Who wrote it?"},
       {"Who wrote it?"},
       {"2: question 2, \"question\": a text that is not urlLegacy as the others"}},
      {"HTML, then what looks like urlLegacy",
       {"Who wrote it?", "Who+wrote+it%3F"},
       {"Who wrote it?", "Who+wrote+it%3F"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bank = "[";
    for (const std::string& question : c.questions) {
      // The bank starts as "[", so a longer one already holds a question. The line break gives
      // question n line n, which is why the problems of question 2 begin with "2:".
      if (bank.size() > 1) bank += ",\n";
      // The category and the answers are letters alone and show no sign of any encoding, which
      // leaves the decision to the question's text.
      bank += R"({"type":"multiple","category":"Science","question":")" + question +
              R"(","correct_answer":"a","incorrect_answers":["b"]})";
    }
    BankCollector collected;
    OpenTdbBankReader reader(collected);
    FeedAll(reader, bank + "]");
    EXPECT_EQ(collected.problems, c.problems);
    std::vector<std::string> decoded;
    // Drops the "q>" in front of the typed question.
    for (const EntryBuffers& entry : collected.entries)
      decoded.push_back(entry.QuestionLines[1].substr(2));
    EXPECT_EQ(decoded, c.decoded);
  }
}

// Covers named, decimal and hexadecimal references, with either case of the x and with leading
// zeros. What lacks its semicolon, its digits or a known name has to come through unchanged rather
// than be refused.
TEST(OpenTdbTextTest, EntitiesOfEveryKindAreDecoded) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  // The expected strings are UTF-8 bytes. "&amp;lt;" becomes "&lt;" and not "<": what one
  // reference yields is not read again as part of another.
  const Case cases[] = {
      {"&quot;&amp;&lt;&gt;&apos;", "\"&<>'"},
      {"&#039;&#39;&#x27;&#X27;", "''''"},
      {"caf&eacute; &Aring; &yuml; &nbsp;", "caf\xC3\xA9 \xC3\x85 \xC3\xBF \xC2\xA0"},
      {"no&shy;ble",
       "no\xC2\xAD"
       "ble"},
      {"&euro;&ndash;&rsquo;&hellip;&thetasym;&diams;",
       "\xE2\x82\xAC\xE2\x80\x93\xE2\x80\x99"
       "\xE2\x80\xA6\xCF\x91\xE2\x99\xA6"},
      {"&#128512;&#x1F600;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      // What is no entity stays as written, and decoding is done once.
      {"&amp;lt; &unknown; &amp &#; &#x; &#12 & ;", "&lt; &unknown; &amp &#; &#x; &#12 & ;"},
      {"&#0000065;", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeHtmlEntities(c.text), c.decoded);
  }
}

// A well-formed number that is no character fails the whole text, unlike an unknown name, which
// stays as written. The cases are zero, the surrogates from D800 to DFFF (57343 is DFFF), the
// first number past 10FFFF in both notations (1114112 is 110000), and one too large for 64 bits.
TEST(OpenTdbTextTest, ANumericReferenceThatNamesNoCharacterIsRefused) {
  for (const std::string_view reference : {"&#0;", "&#x0;", "&#xD800;", "&#57343;", "&#x110000;",
                                           "&#1114112;", "&#99999999999999999999;"}) {
    SCOPED_TRACE(reference);
    std::string refused;
    EXPECT_EQ(DecodeHtmlEntities("before " + std::string(reference) + " after", &refused),
              std::nullopt);
    // The reference is given back whole, from & to semicolon, as the reader quotes it in its
    // message.
    EXPECT_EQ(refused, reference);
  }
  std::string refused;
  // The nearest valid neighbours of the refused ranges: 10FFFF is the last code point, E000 the
  // first after the surrogates, and 55295, or D7FF, the last before them.
  EXPECT_EQ(DecodeHtmlEntities("&#x10FFFF;&#xE000;&#55295;", &refused),
            "\xF4\x8F\xBF\xBF\xEE\x80\x80\xED\x9F\xBF");
}

TEST(OpenTdbTextTest, PercentAndBase64FormsAreDecodedOrRefused) {
  // "%2525" gives "%25", as the text is decoded in a single pass.
  EXPECT_EQ(DecodeUrl3986("a%20b%C3%A9%2525"), "a b\xC3\xA9%25");
  // A % needs two hex digits after it: here there are none, then one, then two letters that are
  // not hex.
  EXPECT_EQ(DecodeUrl3986("50%"), std::nullopt);
  EXPECT_EQ(DecodeUrl3986("%4"), std::nullopt);
  EXPECT_EQ(DecodeUrl3986("%zz"), std::nullopt);
  // Four characters carry three bytes, and each = at the end takes one away: "TWFu" gives three,
  // "TWE=" two, "TQ==" one.
  EXPECT_EQ(DecodeBase64("TWFu"), "Man");
  EXPECT_EQ(DecodeBase64("TWE="), "Ma");
  EXPECT_EQ(DecodeBase64("TQ=="), "M");
  EXPECT_EQ(DecodeBase64(""), "");
  // Refused in turn for a length that is no multiple of four, a = before the end of its group,
  // text going on after the padding, and a blank inside.
  EXPECT_EQ(DecodeBase64("TQ="), std::nullopt);
  EXPECT_EQ(DecodeBase64("T=Q="), std::nullopt);
  EXPECT_EQ(DecodeBase64("TQ==TWFu"), std::nullopt);
  EXPECT_EQ(DecodeBase64("TW u"), std::nullopt);
}

}  // namespace
}  // namespace vellicor

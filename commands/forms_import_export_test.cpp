// Import from GIFT, JSON and the Open Trivia Database's JSON, export to GIFT and JSON, and the
// answers' stable order, through the built program run as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/limit_questions_test.h"
#include "qafile/format.h"
#include "testing/commands_run.h"

namespace vellicor::testing {
namespace {

// The doubled backslash leaves \n in the bank as GIFT's own line break, so the question text spans
// two lines of the question file. The text after # is feedback for one answer: Canberra's becomes
// the question's comment, and the other two have no place in the file.
const std::string kGift =
    "// A comment line, and a category, both skipped.\n"
    "$CATEGORY: capitals\n"
    "\n"
    "::Capital:: Which city is the capital\\nof Australia? {\n"
    "  ~Sydney#the largest\n"
    "  =Canberra#it was built for it\n"
    "  ~Melbourne#the second\n"
    "}\n"
    "\n"
    "A spider has eight legs. {T}\n";

// The right answer is given once as a number counted from 1 and once as a letter, so 2 must come
// out as a>2 and "A" as a>1. The comment belongs to the whole question here, so nothing is left
// out on import.
const std::string kScriptsJson =
    "[\n"
    "  {\"question\": \"Which city is the capital\\nof Australia?\",\n"
    "   \"answers\": [\"Sydney\", \"Canberra\", \"Melbourne\"], \"correct\": 2,\n"
    "   \"comment\": \"it was built for it\"},\n"
    "  {\"question\": \"A spider has eight legs.\", \"answers\": [\"True\", \"False\"],\n"
    "   \"correct\": \"A\"}\n"
    "]\n";

// The same two questions as the question bank exports them, with a category.
const std::string kMoodle =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
    "  <question type=\"category\"><category><text>capitals</text></category></question>\n"
    "  <question type=\"multichoice\">\n"
    "    <name><text>Capital</text></name>\n"
    "    <questiontext format=\"html\"><text><![CDATA[<p>Which city is the capital<br>of "
    "Australia?</p>]]></text></questiontext>\n"
    "    <single>true</single>\n"
    "    <answer fraction=\"0\"><text>Sydney</text><feedback><text>the largest</text>"
    "</feedback></answer>\n"
    "    <answer fraction=\"100\"><text>Canberra</text><feedback><text>it was built for "
    "it</text></feedback></answer>\n"
    "    <answer fraction=\"0\"><text>Melbourne</text><feedback><text>the second</text>"
    "</feedback></answer>\n"
    "  </question>\n"
    "  <question type=\"truefalse\">\n"
    "    <questiontext format=\"moodle_auto_format\"><text>A spider has eight legs.</text>"
    "</questiontext>\n"
    "    <answer fraction=\"100\"><text>true</text></answer>\n"
    "    <answer fraction=\"0\"><text>false</text></answer>\n"
    "  </question>\n"
    "</quiz>\n";

// The API's answer, its right answer apart from the others.
const std::string kOpenTdb =
    "{\"response_code\":0,\"results\":[{\"type\":\"multiple\",\"difficulty\":\"easy\","
    "\"category\":\"Geography\",\"question\":\"Which city is the capital of Australia?\","
    "\"correct_answer\":\"Canberra\",\"incorrect_answers\":[\"Sydney\",\"Melbourne\"]},"
    "{\"type\":\"boolean\",\"difficulty\":\"easy\",\"category\":\"Animals\",\"question\":"
    "\"A spider has eight legs.\",\"correct_answer\":\"True\",\"incorrect_answers\":[\"False\"]}]}";

// What each of the three banks above must turn into, line by line. "of Australia?" carries no
// prefix because it continues the q> line before it, and a question without a comment still gets
// an empty c>.
const std::vector<std::string> kTwoQuestions = {"t>T",
                                                "b>A",
                                                "q>Which city is the capital",
                                                "of Australia?",
                                                "1>Sydney",
                                                "2>Canberra",
                                                "3>Melbourne",
                                                "a>2",
                                                "c>it was built for it",
                                                "q>A spider has eight legs.",
                                                "1>True",
                                                "2>False",
                                                "a>1",
                                                "c>"};

// The database's questions, the right answer no longer first.
const std::vector<std::string> kOpenTdbFile = {
    "t>T",      "b>A",        "q>Which city is the capital of Australia?",
    "1>Sydney", "2>Canberra", "3>Melbourne",
    "a>2",      "c>",         "q>A spider has eight legs.",
    "1>True",   "2>False",    "a>1",
    "c>"};

// Runs the import once per case and compares the exit status, both output streams and the written
// file in full, so an extra message fails the test as surely as a wrong answer does.
TEST(FormsImportTest, EachFormIsReadByItsNameOrItsEnding) {
  struct Case {
    const char* name;
    std::string bank;
    std::vector<std::string> options;
    std::vector<std::string> file;
    std::string err;
  };
  // The 2 counts the feedback of Sydney and Melbourne; Canberra's is kept as the comment. The
  // program says this only after the file is in place, and only when the count is above zero,
  // which is why the JSON cases expect an empty error text.
  const std::string kLeftOut =
      "vellicor: import: a question file has no feedback per answer: 2 wrong answers' feedback "
      "left out\n";
  // The ending and the --from name both count in any letter case, and --from wins over the ending,
  // as bank.txt read as GIFT shows. A .json bank without --from may be either the plain array or
  // the database's object; the reader tells them apart by content.
  const Case kCases[] = {
      {"bank.gift", kGift, {}, kTwoQuestions, kLeftOut},
      {"BANK.GIFT", kGift, {}, kTwoQuestions, kLeftOut},
      {"bank.txt", kGift, {"--from", "gift"}, kTwoQuestions, kLeftOut},
      {"bank.txt", kGift, {"--from", "Gift"}, kTwoQuestions, kLeftOut},
      {"bank.xml", kMoodle, {}, kTwoQuestions, kLeftOut},
      {"bank.data", kMoodle, {"--from", "moodle"}, kTwoQuestions, kLeftOut},
      {"bank.data", kMoodle, {"--from", "MOODLE"}, kTwoQuestions, kLeftOut},
      {"bank.json", kScriptsJson, {}, kTwoQuestions, ""},
      {"bank.data", kScriptsJson, {"--from", "json"}, kTwoQuestions, ""},
      {"bank.json", kOpenTdb, {}, kOpenTdbFile, ""},
      {"bank.data", kOpenTdb, {"--from", "opentdb"}, kOpenTdbFile, ""},
      // The database's answers are in their order with or without the option.
      {"bank.json", kOpenTdb, {"--from", "opentdb", "--shuffle"}, kOpenTdbFile, ""},
  };
  for (const Case& c : kCases) {
    // Where there are options, the second is the form's name, so a case with options needs at
    // least two of them, --from and its value first.
    SCOPED_TRACE(std::string(c.name) + " " + (c.options.empty() ? "" : c.options[1]));
    // Each case gets a folder of its own. In a shared one the QUIZ.TTF of the case before would
    // make the import stop with "exists; --force replaces it".
    TempDir dir;
    dir.Write(c.name, c.bank);
    const ProgramResult result = Vellicor(dir, Import(c.name, c.options));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "QUIZ.TTF: 2 questions\n");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), FileText(c.file));
  }
  // A bank on standard input, its form named.
  TempDir dir;
  // The bank has no ending here, and through standard input the program sees no file name at all.
  dir.Write("bank", kGift);
  // With "-" as the bank, --from is required, since there is no ending to choose the form by;
  // without it the command line is refused. The target is given as "quiz" and must still arrive as
  // QUIZ.TTF. The notice about left out feedback goes to /dev/null, so only the status and the
  // file are compared.
  const ProgramResult piped = VellicorInShell(
      dir, "\"$0\" import - --from gift --title T --author A quiz < bank 2>/dev/null");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(dir.Read("QUIZ.TTF"), FileText(kTwoQuestions));
}

// One problem is enough to keep the whole file from being written, even when other questions in
// the bank are sound, as long as --skip-faulty is not given.
TEST(FormsImportTest, EveryProblemCarriesItsBankLineAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string bank;
    std::vector<std::string> options;
    std::string err;
  };
  const Case kCases[] = {
      {"bank.gift",
       "Fine? {=yes ~no}\n\n// a comment\nName one. {=cat =dog ~bird}\n\nHow many? {#4:1}\n",
       {},
       "bank.gift:4: a game answer is right or wrong: mark one answer with = and the others with "
       "~\n"
       "bank.gift:6: a numerical question: the game takes multiple-choice and true/false "
       "questions only\n"
       "vellicor: import: QUIZ.TTF not written: 2 problems in bank.gift\n"},
      {"bank.json",
       "[\n  {\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1},\n\n"
       "  {\"question\": \"q\",\n   \"answers\": [\"a\", \"b\"], \"correct\": 1, \"hint\": "
       "\"x\"}\n]\n",
       {},
       "bank.json:5: question 2: unknown member \"hint\"\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in bank.json\n"},
      {"bank.json",
       "{\"response_code\": 1, \"results\": []}\n",
       {},
       "bank.json:1: response code 1: no results; the database has too few questions for the "
       "query\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in bank.json\n"},
      // In a bank of one line, the question and the member are what tell the place.
      {"bank.json",
       "[{\"question\": \"q\", \"answers\": [\"a\", \"b\"], \"correct\": 1}, {\"question\": "
       "\"r\", \"answers\": [\"a\", \"" +
           std::string(78, 'b') +
           "\"], \"correct\": 3}, {\"question\": \"s\", \"answers\": [\"a\" \"b\"]}]",
       {},
       "bank.json:1: question 2, answer 2: answer longer than 77 characters\n"
       "bank.json:1: question 2, \"correct\": correct answer \"3\" names no answer and is the "
       "text of none: give a number 1-2, a letter A-B or the text of one answer\n"
       "bank.json:1: column 225: question 3, answer 2: not JSON: `\"` where , or ] should be\n"
       "vellicor: import: QUIZ.TTF not written: 3 problems in bank.json\n"},
      {"bank.json",
       kOpenTdb,
       {"--from", "json"},
       "bank.json:1: a JSON bank is an array of questions\n"
       "vellicor: import: QUIZ.TTF not written: 1 problem in bank.json\n"},
  };
  for (const Case& c : kCases) {
    // Several cases share the name bank.json, so the start of the bank's text tells them apart in
    // a failure.
    SCOPED_TRACE(c.bank.substr(0, 40));
    TempDir dir;
    dir.Write(c.name, c.bank);
    const ProgramResult result = Vellicor(dir, Import(c.name, c.options));
    EXPECT_EQ(result.status, 1) << result.err;
    // The line with the number of questions is printed only after the file has been put in place,
    // so a refused import leaves standard output empty.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    // The new file is created before the bank is read. Finding the bank alone in the folder shows
    // that neither QUIZ.TTF nor any partly written file stays behind.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name});
  }
}

// The report stops listing after 100 problems but goes on counting, so the closing line must still
// give all 150.
TEST(FormsImportTest, TheReportShowsTheFirstHundredProblems) {
  // The opening bracket has no line break after it, so the JSON question with index q stands on
  // line q + 1.
  std::string gift, json = "[";
  for (int q = 0; q < 150; ++q) {
    // Two answers marked with = give exactly one problem per question, which keeps the count of
    // problems equal to the count of questions.
    gift += "Which? {=a =b ~c}\n\n";  // each on its line, 1, 3, 5, ...
    // The separator goes before each question but the first, as JSON allows no comma after the
    // last one. A single answer is too few, and that is the one problem of each question.
    json += std::string(q > 0 ? ",\n" : "") +
            "{\"question\": \"q\", \"answers\": [\"a\"], \"correct\": 1}";
  }
  json += "]\n";
  struct Case {
    const char* name;
    std::string bank;
    std::string hundredth;
  };
  const Case kCases[] = {{"bank.gift", gift, "bank.gift:199: "},
                         {"bank.json", json, "bank.json:100: "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.name, c.bank);
    const ProgramResult result = Vellicor(dir, Import(c.name));
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> lines;
    // Splits the error text at its line breaks. Only text that ends in a line break becomes an
    // entry, so the final break adds no empty line to the count.
    for (std::size_t at = 0, end; (end = result.err.find('\n', at)) != std::string::npos;
         at = end + 1)
      lines.push_back(result.err.substr(at, end - at));
    // 100 problems, the line about those not shown and the closing line make 102. This must stop
    // the test on failure, because the checks below index up to 101.
    ASSERT_EQ(lines.size(), 102u) << result.err;
    // rfind with position 0 can match only at the very start, so this asks whether the line begins
    // with the given place; the message after it is left open.
    EXPECT_EQ(lines[99].rfind(c.hundredth, 0), 0u) << lines[99];
    EXPECT_EQ(lines[100], std::string(c.name) + ": 50 more problems not shown");
    EXPECT_EQ(lines[101],
              std::string("vellicor: import: QUIZ.TTF not written: 150 problems in ") + c.name);
  }
}

// The question file of the given questions, as the format writes it.
std::string FileOf(const std::vector<EntryBuffers>& questions) {
  // The title and author lines come first, in the order in which the import writes them, so that
  // the result can be compared with an imported file byte for byte.
  std::string file =
      TitleLine("T") + std::string(kLineEnd) + AuthorLine("A") + std::string(kLineEnd);
  for (const EntryBuffers& question : questions) {
    // ForEachRecordLine is also what the import writes its questions with, so both sides break a
    // question into the same lines.
    ForEachRecordLine(question, [&](const std::string& line) {
      file += line;
      // Every line gets its ending, the last one of the file included.
      file += kLineEnd;
    });
  }
  return file;
}

// Sends one question file through each form and back. The title and author are given again on the
// import's command line, and they must be the T and A that FileOf wrote, or the first two lines
// would differ.
TEST(FormsExportTest, ExportThenImportGivesBackTheSameBytes) {
  TempDir dir;
  const std::string limits = FileOf(LimitQuestions());
  dir.Write("LIMITS.TTF", limits);
  // The starting file must itself be sound; otherwise a failure further down would say nothing
  // about the forms.
  ASSERT_EQ(Vellicor(dir, {"check", "LIMITS.TTF"}).status, 0);
  // XML holds no control character: for Moodle XML each is a letter instead.
  std::string printable = limits;
  for (char& c : printable) {
    // The cast matters where char is signed: a byte of 0x80 or above would be negative there,
    // count as below 0x20 and be replaced too. Carriage return and line feed stay because they end
    // the file's lines, and a tab is allowed in XML. One byte replaces one byte, so no text
    // changes its length.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') c = 'x';
  }
  dir.Write("PRINTABLE.TTF", printable);
  for (const char* form : {"gift", "json", "moodle"}) {
    SCOPED_TRACE(form);
    // Moodle XML is the odd one out twice: it takes the printable file, and its ending, xml, is
    // not its form's name.
    const bool xml = std::string(form) == "moodle";
    const ProgramResult out =
        Vellicor(dir, {"export", xml ? "PRINTABLE.TTF" : "LIMITS.TTF", "--to", form});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "");
    // The import gets no --from, so the ending given here is what selects the reader.
    const std::string bank = std::string("bank.") + (xml ? "xml" : form);
    dir.Write(bank, out.out);
    // All forms share one folder, so from the second round on BACK.TTF already exists and only
    // --force lets the import replace it.
    const ProgramResult back =
        Vellicor(dir, {"import", bank, "--title", "T", "--author", "A", "--force", "back"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(dir.Read("BACK.TTF"), xml ? printable : limits);
  }
}

// A Moodle XML export and a GIFT export of the same questions, as the question bank writes
// them from its editor's HTML, with a category, feedback and every type the game has not.
TEST(FormsImportTest, MoodleXmlAndGiftOfTheSameQuestionsGiveTheSameFile) {
  TempDir dir;
  // The two exports are read from the source tree, whose path the build supplies, and copied into
  // the temporary folder under names whose endings choose the form.
  const std::string data = std::string(VELLICOR_SOURCE_DIR) + "/banks/testdata/";
  dir.Write("quiz.xml", ReadAll(data + "quiz_export.xml"));
  dir.Write("quiz.gift", ReadAll(data + "quiz_export.gift"));
  // With --skip-faulty a question's own problem is still reported but no longer stops the import,
  // so the status is 0 while the error text is long.
  const ProgramResult xml = Vellicor(dir, Import("quiz.xml", {"--skip-faulty"}));
  EXPECT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(xml.out, "QUIZ.TTF: 3 questions\n");
  const std::string kOnly = ": the game takes multiple-choice and true/false questions only\n";
  // Six questions are of types the game lacks, one has several right answers and one holds an
  // image: 8 left out of 11, which leaves the 3 that standard output names. The order is that of
  // the bank, with the two summaries after all the problems.
  EXPECT_EQ(xml.err,
            "quiz.xml:113: a question of type \"shortanswer\"" + kOnly +
                "quiz.xml:126: a question of type \"essay\"" + kOnly +
                "quiz.xml:136: a question of type \"matching\"" + kOnly +
                "quiz.xml:152: a question of type \"numerical\"" + kOnly +
                "quiz.xml:166: a question of type \"description\"" + kOnly +
                "quiz.xml:176: a question of type \"cloze\"" + kOnly +
                "quiz.xml:186: several right answers (<single>false</single>): a game answer is "
                "right or wrong: give one answer fraction=\"100\" and the others fraction=\"0\"\n"
                "quiz.xml:210: HTML <img> cannot be taken: a question file holds text only\n"
                "vellicor: import: 8 of 11 questions left out\n"
                "vellicor: import: a question file has no feedback per answer: 2 wrong answers' "
                "feedback left out\n");
  const std::string from_xml = dir.Read("QUIZ.TTF");
  // Pins the actual text once, so that the comparison with the GIFT import below cannot pass on
  // two files that are wrong in the same way.
  EXPECT_EQ(from_xml,
            FileText({"t>T", "b>A", "q>Which city is the capital of Australia?", "1>Canberra",
                      "2>Sydney", "3>Melbourne & Perth", "a>1",
                      "c>Sydney and Melbourne both wanted it.", "It was built to be the capital.",
                      "q>The sun rises in the east.", "1>True", "2>False", "a>1", "c>Yes, always.",
                      "q>Which river flows through Vienna?", "1>Rhine", "2>Danube", "a>2", "c>"}));
  // QUIZ.TTF is still there from the XML import, so --force is needed to replace it.
  const ProgramResult gift = Vellicor(dir, Import("quiz.gift", {"--skip-faulty", "--force"}));
  // This check gives the next one its meaning: a failed import would leave the XML import's file
  // in place, and that would compare equal.
  EXPECT_EQ(gift.status, 0) << gift.err;
  EXPECT_EQ(dir.Read("QUIZ.TTF"), from_xml);
  // Without the option nothing is written.
  const ProgramResult refused = Vellicor(dir, Import("quiz.xml", {"--force"}));
  EXPECT_EQ(refused.status, 1);
  // --force takes effect only when the finished file is put in place. An import refused for its
  // problems never gets that far, so the earlier file keeps its bytes.
  EXPECT_EQ(dir.Read("QUIZ.TTF"), from_xml);
}

TEST(FormsExportTest, AQuestionGiftCannotHoldIsAProblemAtItsRecord) {
  TempDir dir;
  // The second record begins on line 8.
  dir.Write("QUIZ.TTF", FileText({"t>T", "b>A", "q>fine", "1>a", "2>b", "a>1", "c>", "q>q",
                                  "1> lead", "2>b", "a>2", "c>"}));
  const ProgramResult result = Vellicor(dir, {"export", "QUIZ.TTF", "--to", "gift"});
  EXPECT_EQ(result.status, 1);
  // The export writes each question as it goes, so the sound one before the problem is already
  // out. That is why the error text ends by calling the output incomplete.
  EXPECT_EQ(result.out, "fine { =a ~b }\n\n");
  EXPECT_EQ(result.err,
            "QUIZ.TTF:8: a blank at the start or the end of answer 1 cannot stand in GIFT\n"
            "vellicor: export: QUIZ.TTF has problems; what was written before is incomplete\n");
}

// The same five questions in each form: the fourth is true/false given False first. In the
// second CSV bank the correct cell holds the right answer's text.
struct ShuffleBank {
  // The file's name in the folder; its ending alone chooses the form, as no --from is given.
  const char* name;
  std::string bank;
};

// In each bank the right answers are Jupiter, True, six, False and Mercury, in that order. They
// are marked by number, letter, text or sign: 2, B, " six" with a blank before it, or =. The short
// questions leave the CSV cells for answers 3 and 4 empty, and {T} in GIFT names no answers, so
// the reader supplies True and False.
const ShuffleBank kShuffleBanks[] = {
    {"bank.csv",
     "question,answer 1,answer 2,answer 3,answer 4,correct\n"
     "Which planet is largest?,Mars,Jupiter,Venus,Mercury,2\n"
     "The Nile is in Africa.,True,False,,,1\n"
     "How many sides has a hexagon?,five,six,seven,eight,B\n"
     "Ice sinks in water.,False,True,,,1\n"
     "Which metal is liquid at room temperature?,Iron,Gold,Mercury,Lead,3\n"},
    {"texts.csv",
     "question,answer 1,answer 2,answer 3,answer 4,correct\n"
     "Which planet is largest?,Mars,Jupiter,Venus,Mercury,Jupiter\n"
     "The Nile is in Africa.,True,False,,,True\n"
     "How many sides has a hexagon?,five,six,seven,eight, six\n"
     "Ice sinks in water.,False,True,,,False\n"
     "Which metal is liquid at room temperature?,Iron,Gold,Mercury,Lead,Mercury\n"},
    {"bank.txt",
     "Which planet is largest?\nA. Mars\nB. Jupiter\nC. Venus\nD. Mercury\nANSWER: B\n\n"
     "The Nile is in Africa.\nA. True\nB. False\nANSWER: A\n\n"
     "How many sides has a hexagon?\nA. five\nB. six\nC. seven\nD. eight\nANSWER: B\n\n"
     "Ice sinks in water.\nA. False\nB. True\nANSWER: A\n\n"
     "Which metal is liquid at room temperature?\nA. Iron\nB. Gold\nC. Mercury\nD. Lead\n"
     "ANSWER: C\n"},
    {"bank.gift",
     "Which planet is largest? {~Mars =Jupiter ~Venus ~Mercury}\n\n"
     "The Nile is in Africa. {T}\n\n"
     "How many sides has a hexagon? {~five =six ~seven ~eight}\n\n"
     "Ice sinks in water. {=False ~True}\n\n"
     "Which metal is liquid at room temperature? {~Iron ~Gold =Mercury ~Lead}\n"},
    {"bank.json",
     "[{\"question\": \"Which planet is largest?\", \"answers\": [\"Mars\", \"Jupiter\", "
     "\"Venus\", \"Mercury\"], \"correct\": 2},\n"
     "{\"question\": \"The Nile is in Africa.\", \"answers\": [\"True\", \"False\"], "
     "\"correct\": 1},\n"
     "{\"question\": \"How many sides has a hexagon?\", \"answers\": [\"five\", \"six\", "
     "\"seven\", \"eight\"], \"correct\": \"B\"},\n"
     "{\"question\": \"Ice sinks in water.\", \"answers\": [\"False\", \"True\"], \"correct\": "
     "1},\n"
     "{\"question\": \"Which metal is liquid at room temperature?\", \"answers\": [\"Iron\", "
     "\"Gold\", \"Mercury\", \"Lead\"], \"correct\": 3}]\n"},
};

// The expected order is written out in full, so a change to the shuffle that moves any answer
// shows here. As an example, Mars, Jupiter, Venus, Mercury with 2 correct becomes Jupiter,
// Mercury, Mars, Venus with 1 correct. False, True with 1 correct becomes True, False with 2
// correct.
TEST(ShuffleTest, EveryFormGivesTheSameFileInEveryRunAndOnEverySystem) {
  // Made by this build and checked by hand: each order differs from the bank's, the correct
  // answer follows the right one, true/false questions keep True then False.
  const std::string shuffled = FileText({"t>T",
                                         "b>A",
                                         "q>Which planet is largest?",
                                         "1>Jupiter",
                                         "2>Mercury",
                                         "3>Mars",
                                         "4>Venus",
                                         "a>1",
                                         "c>",
                                         "q>The Nile is in Africa.",
                                         "1>True",
                                         "2>False",
                                         "a>1",
                                         "c>",
                                         "q>How many sides has a hexagon?",
                                         "1>six",
                                         "2>five",
                                         "3>eight",
                                         "4>seven",
                                         "a>1",
                                         "c>",
                                         "q>Ice sinks in water.",
                                         "1>True",
                                         "2>False",
                                         "a>2",
                                         "c>",
                                         "q>Which metal is liquid at room temperature?",
                                         "1>Lead",
                                         "2>Iron",
                                         "3>Gold",
                                         "4>Mercury",
                                         "a>4",
                                         "c>"});
  // Without --shuffle the bank's order stands, also for the question that gives False before True:
  // it keeps False as answer 1, with a>1.
  const std::string given = FileText({"t>T",
                                      "b>A",
                                      "q>Which planet is largest?",
                                      "1>Mars",
                                      "2>Jupiter",
                                      "3>Venus",
                                      "4>Mercury",
                                      "a>2",
                                      "c>",
                                      "q>The Nile is in Africa.",
                                      "1>True",
                                      "2>False",
                                      "a>1",
                                      "c>",
                                      "q>How many sides has a hexagon?",
                                      "1>five",
                                      "2>six",
                                      "3>seven",
                                      "4>eight",
                                      "a>2",
                                      "c>",
                                      "q>Ice sinks in water.",
                                      "1>False",
                                      "2>True",
                                      "a>1",
                                      "c>",
                                      "q>Which metal is liquid at room temperature?",
                                      "1>Iron",
                                      "2>Gold",
                                      "3>Mercury",
                                      "4>Lead",
                                      "a>3",
                                      "c>"});
  for (const ShuffleBank& c : kShuffleBanks) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.name, c.bank);
    // The second run repeats the first in the same folder, to show that the order does not vary
    // from one process to the next.
    for (int run = 0; run < 2; ++run) {
      const ProgramResult result = Vellicor(dir, Import(c.name, {"--shuffle", "--force"}));
      // A failed second run would leave the first run's file behind to be compared, so the test
      // stops here instead.
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("QUIZ.TTF"), shuffled);
    }
    // Replaces the shuffled file, so the comparison below also shows that the order changes only
    // when --shuffle asks for it.
    ASSERT_EQ(Vellicor(dir, Import(c.name, {"--force"})).status, 0);
    EXPECT_EQ(dir.Read("QUIZ.TTF"), given);
  }
}

}  // namespace
}  // namespace vellicor::testing

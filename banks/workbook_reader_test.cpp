/*
 * Runs WorkbookReader over .xlsx and .ods archives built in memory, and checks the questions it
 * yields, the problems it places at cells and the refusals it gives. Builders paste XML strings
 * into a list of entries, MadeZip packs them, and ReadWorkbook feeds the bytes to a reader and
 * returns what a WorkbookCollector gathered. Good sheets are compared with the same table read as
 * CSV, so both routes must give the same bank. Bad ones are compared with exact messages, and
 * oversized ones are held to a time limit as well. The builders escape nothing, so a case writes
 * its text as XML.
 */
#include "banks/workbook_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "banks/bank_collector_test.h"
#include "banks/csv_reader.h"
#include "banks/zip_maker_test.h"

namespace vellicor {
namespace {

// Notice is not overridden, so what the reader tells as left out goes to the base class's empty
// body and no test here sees it.
struct WorkbookCollector : WorkbookHandler {
  void Question(const EntryBuffers& question) override { bank.Question(question); }
  void Problem(const std::string& place, const std::string& message) override {
    problems.push_back(place + ": " + message);
  }
  // The same kind of collector that ReadCsv uses, which makes the two `file` strings comparable.
  BankCollector bank;
  std::vector<std::string> problems;
};

// What one run leaves behind, held by value so that it outlives the collector and the reader. No
// problems and no refusal mean that the bank was read without complaint.
struct Read {
  std::string file;
  std::vector<std::string> problems;
  std::optional<std::string> refusal;
};

// Takes a reader through its whole life: built with default rules, fed, finished, then asked for
// its refusal. Without a `sheet` the reader takes the first one. Empty `bytes` skip the loop and
// go straight to Finish.
Read ReadWorkbook(const std::string& bytes, std::optional<std::string> sheet = std::nullopt,
                  bool shuffle = false) {
  WorkbookCollector collector;
  WorkbookReader reader(collector, TypingRules{}, shuffle, std::move(sheet));
  // In pieces, as the read loop hands them.
  for (std::size_t at = 0; at < bytes.size(); at += 4096)
    reader.Feed(std::string_view(bytes).substr(at, 4096));
  // Feed has only gathered the bytes, or refused too many of them. Parsing happens in this call,
  // and so do the calls to the collector.
  reader.Finish();
  // refusal() returns a reference into `reader`, so it is copied into the result before the reader
  // goes out of scope.
  return {collector.bank.file, collector.problems, reader.refusal()};
}

// Gives the bank that a case's CSV makes, as the expected value for the workbook. The check inside
// guards the case itself: a CSV with a problem fails here instead of quietly becoming the expected
// bank.
std::string ReadCsv(const std::string& csv, bool shuffle = false) {
  BankCollector collector;
  CsvBankReader reader(collector, shuffle);
  FeedAll(reader, csv);
  EXPECT_EQ(collector.problems, std::vector<std::string>{});
  return collector.file;
}

constexpr const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char kRelations[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An .xlsx of sheets (name, sheetData's rows), with its shared strings and cell styles, and
// more entries.
std::string Xlsx(const std::vector<std::pair<std::string, std::string>>& sheets,
                 const std::string& shared = "", const std::string& styles = "",
                 std::vector<MadeEntry> entries = {}) {
  std::string workbook =
      std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelations + "\"><sheets>";
  // The ids rS and rT cannot clash with the sheets' r1, r2 and so on. One target is relative to
  // `xl/` and the other begins with a slash, so the reader has to resolve both forms.
  std::string relations =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rS\" Type=\"" +
      std::string(kRelations) +
      "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rT\" Type=\"" +
      kRelations + "/styles\" Target=\"/xl/styles.xml\"/>";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties a sheet together: the first has sheetId 1, relationship r1 and the part
    // `xl/worksheets/sheet1.xml`. Drawing relies on that part name.
    const std::string n = std::to_string(i + 1);
    workbook +=
        "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"r" + n + "\"/>";
    relations += "<Relationship Id=\"r" + n + "\" Type=\"" + kRelations +
                 "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    entries.emplace_back("xl/worksheets/sheet" + n + ".xml",
                         std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" +
                             sheets[i].second + "</sheetData></worksheet>");
  }
  entries.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
  entries.emplace_back("xl/_rels/workbook.xml.rels", relations + "</Relationships>");
  entries.emplace_back("xl/sharedStrings.xml",
                       std::string("<sst xmlns=\"") + kMain + "\">" + shared + "</sst>");
  entries.emplace_back("xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMain + "\">" +
                                            styles + "</styleSheet>");
  return MadeZip(entries);
}

// A row of inline strings.
std::string InlineRow(int row, const std::vector<std::string>& texts) {
  // The cells carry no `r` attribute, so the reader must count columns from A by their order; an
  // empty text still makes a cell and keeps those after it in place. The row number is written
  // out, so rows may lie far apart, such as 8 and 900.
  std::string xml = "<row r=\"" + std::to_string(row) + "\">";
  for (const std::string& text : texts)
    xml += "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
  return xml + "</row>";
}

// Puts the question in A, the answers in B and C and the correct one in D. A case's data starts at
// row 2, and the places it expects follow from these columns.
const std::string kHeaderRow = InlineRow(1, {"question", "answer 1", "answer 2", "correct"});

// The first sheet's drawing, as a spreadsheet writes it beside the sheet: each anchor's
// upper left cell (column and row from 0) and whether it holds a picture or a chart.
std::vector<MadeEntry> Drawing(const std::vector<std::tuple<int, int, bool>>& anchors) {
  std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"" +
      std::string(kRelations) + "\">";
  for (const auto& [column, row, picture] : anchors) {
    // Counted from 0, {2, 2, true} is a picture at C3. Its lower right corner lies one column
    // right and three rows down, so it covers cells below as well, but the expected problems name
    // the upper left cell alone.
    drawing += "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>" +
               std::to_string(column) + "</xdr:col><xdr:colOff>38100</xdr:colOff><xdr:row>" +
               std::to_string(row) +
               "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>" +
               std::to_string(column + 1) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
               std::to_string(row + 3) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
               (picture ? "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\"/>"
                          "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill>"
                          "</xdr:pic>"
                        : "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" "
                          "name=\"Chart 1\"/></xdr:nvGraphicFramePr></xdr:graphicFrame>") +
               "<xdr:clientData/></xdr:twoCellAnchor>";
  }
  // The target is relative to `xl/worksheets/`, so `../drawings/drawing1.xml` comes to
  // `xl/drawings/drawing1.xml`. No image data is stored and the blip's rId1 leads nowhere, so a
  // picture has to be told by the anchor's markup.
  return {{"xl/worksheets/_rels/sheet1.xml.rels",
           std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"><Relationship Id=\"rId1\" Type=\"") +
               kRelations + "/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
          {"xl/drawings/drawing1.xml", drawing + "</xdr:wsDr>"}};
}

// An .ods cell that holds a picture anchored to it, with the text the cell has beneath.
std::string OdsPictureCell(const std::string& text) {
  // The caption lies inside the frame and `text` outside it, so the reader has to tell them apart
  // by nesting. With an empty `text` the cell has no paragraph of its own, though it is still
  // declared a string.
  return "<table:table-cell office:value-type=\"string\"><draw:frame draw:name=\"Image 1\" "
         "svg:width=\"2cm\" svg:height=\"1cm\"><draw:image xlink:href=\"Pictures/1.png\">"
         "<text:p>caption</text:p></draw:image></draw:frame>" +
         (text.empty() ? "" : "<text:p>" + text + "</text:p>") + "</table:table-cell>";
}

constexpr const char kOffice[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// An .ods of tables (name, rows).
std::string Ods(const std::vector<std::pair<std::string, std::string>>& tables,
                const std::string& manifest = "") {
  std::string content =
      std::string("<office:document-content xmlns:office=\"") + kOffice +
      "\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:spreadsheet>";
  for (const auto& [name, rows] : tables)
    content += "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
  content += "</office:spreadsheet></office:body></office:document-content>";
  // The reader tells an .ods by comparing the whole `mimetype` entry with the type's name, so the
  // text must stand alone, without a line break at its end.
  std::vector<MadeEntry> entries = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
      {"content.xml", content}};
  // Left out unless a case gives one; the reader searches the manifest for `encryption-data` to
  // tell an encrypted .ods.
  if (!manifest.empty()) entries.emplace_back("META-INF/manifest.xml", manifest);
  return MadeZip(entries);
}

// `repeated` is pasted straight after the tag's name, so an attribute given there has to begin
// with a space.
std::string OdsRow(const std::vector<std::string>& texts, const std::string& repeated = "") {
  std::string xml = "<table:table-row" + repeated + ">";
  for (const std::string& text : texts)
    xml += "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
  return xml + "</table:table-row>";
}

const std::string kOdsHeader = OdsRow({"question", "answer 1", "answer 2", "correct"});

TEST(WorkbookReaderTest, CellsAreTakenAsTheAuthorSeesThem) {
  struct Case {
    const char* what;
    std::string workbook;
    std::string csv;  // the same sheet saved as CSV
  };
  // The CSV side states how a cell should read as text. A stored 0.30000000000000004 is `0.3`, a
  // boolean 1 is `TRUE`, and a formula gives its cached value. In an .ods the value attributes win
  // over the paragraph shown: `0,5` with the value 0.5 is `0.5`, and `FALSCH` is `FALSE`. Empty
  // rows and gaps yield no question, so the one in row 900 comes right after the one in row 7.
  const Case kCases[] = {
      {"shared strings, their runs joined and a phonetic guide left out",
       Xlsx({{"S",
              "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c "
              "t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\" "
              "t=\"s\"><v>4</v></c><c r=\"B2\" t=\"s\"><v>5</v></c><c r=\"C2\" "
              "t=\"s\"><v>6</v></c><c r=\"D2\" t=\"s\"><v>5</v></c></row>"}},
            "<si><t>question</t></si><si><t>answer 1</t></si><si><t>answer 2</t></si>"
            "<si><t>correct</t></si><si><r><t xml:space=\"preserve\">Capital </t></r><r><rPr/>"
            "<t>of France?</t></r><rPh><t>X</t></rPh></si><si><t>Paris</t></si>"
            "<si><t>Lyon</t></si>"),
       "question,answer 1,answer 2,correct\nCapital of France?,Paris,Lyon,Paris\n"},
      {"numbers as the General format shows them, booleans, a formula's cached value",
       Xlsx({{"S", kHeaderRow +
                       "<row r=\"2\"><c t=\"inlineStr\"><is><t>Which?</t></is></c><c><v>2</v></c>"
                       "<c><v>0.30000000000000004</v></c><c><v>1</v></c></row>"
                       "<row r=\"3\"><c t=\"inlineStr\"><is><t>Count?</t></is></c>"
                       "<c t=\"n\"><v>1000000</v></c><c t=\"b\"><v>1</v></c>"
                       "<c t=\"str\"><f>B3</f><v>1000000</v></c></row>"}}),
       "question,answer 1,answer 2,correct\nWhich?,2,0.3,1\nCount?,1000000,TRUE,1000000\n"},
      {"line breaks in a cell, however the cell holds them",
       Xlsx({{"S",
              "<row r=\"1\"><c t=\"inlineStr\"><is><t>question</t></is></c><c "
              "t=\"inlineStr\"><is><t>answer 1</t></is></c><c t=\"inlineStr\"><is><t>answer "
              "2</t></is></c><c t=\"inlineStr\"><is><t>correct</t></is></c><c "
              "t=\"inlineStr\"><is><t>comment</t></is></c></row>" +
                  InlineRow(2, {"One&#10;two", "a", "b", "1", "x_x000D_&#10;y&#13;z"})}}),
       "question,answer 1,answer 2,correct,comment\n\"One\ntwo\",a,b,1,\"x\ny\nz\"\n"},
      {"empty cells, empty rows and rows far apart",
       Xlsx({{"S", InlineRow(1, {"question", "comment", "answer 1", "answer 2", "correct"}) +
                       "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>Q?</t></is></c>"
                       "<c r=\"C7\" t=\"inlineStr\"><is><t>a</t></is></c>"
                       "<c r=\"D7\" t=\"inlineStr\"><is><t>b</t></is></c>"
                       "<c r=\"E7\"><v>2</v></c></row><row r=\"8\"/>" +
                       InlineRow(900, {"R?", "", "c", "d", "1"})}}),
       "question,comment,answer 1,answer 2,correct\nQ?,,a,b,2\n\n\nR?,,c,d,1\n"},
      {"an .ods: paragraphs, line breaks, blanks, tabs and spans; a note left out",
       Ods({{"T", kOdsHeader +
                      "<table:table-row><table:table-cell office:value-type=\"string\">"
                      "<text:p>One <text:span>two</text:span></text:p><text:p>three<text:s "
                      "text:c=\"3\"/>four<text:line-break/>five</text:p>"
                      "<office:annotation><text:p>a note</text:p></office:annotation>"
                      "</table:table-cell><table:table-cell office:value-type=\"float\" "
                      "office:value=\"0.5\"><text:p>0,5</text:p></table:table-cell>"
                      "<table:table-cell office:value-type=\"boolean\" "
                      "office:boolean-value=\"false\"><text:p>FALSCH</text:p></table:table-cell>"
                      "<table:table-cell office:value-type=\"float\" office:value=\"2\">"
                      "<text:p>2</text:p></table:table-cell></table:table-row>"}}),
       "question,answer 1,answer 2,correct\n\"One two\nthree   four\nfive\",0.5,FALSE,2\n"},
      {"an .ods: repeated cells and rows counted, a sheet's trailing rows empty",
       Ods({{"T", kOdsHeader +
                      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
                      "office:value-type=\"string\"><text:p>Q?</text:p></table:table-cell>"
                      "<table:table-cell table:number-columns-repeated=\"2\" "
                      "office:value-type=\"string\"><text:p>same</text:p></table:table-cell>"
                      "<table:covered-table-cell/><table:table-cell "
                      "table:number-columns-repeated=\"16380\"/></table:table-row>"
                      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
                      "table:number-columns-repeated=\"16384\"/></table:table-row>"}}),
       "question,answer 1,answer 2,correct\nQ?,same,same,\nQ?,same,same,\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadWorkbook(c.workbook);
    // The streamed dereference is evaluated only when the check fails, which is when there is a
    // refusal to show.
    EXPECT_FALSE(read.refusal) << *read.refusal;
    // The case is picked by a word in its description, so rewording `what` would send it down the
    // other path. Its second row element stands for rows 2 and 3 and has a covered cell in D, so
    // both rows lack a correct answer.
    if (std::string(c.what).find("repeated") != std::string::npos) {
      // The correct cell is empty: one problem a row, at its cell.
      EXPECT_EQ(read.problems, (std::vector<std::string>{"T!A2: no correct answer given",
                                                         "T!A3: no correct answer given"}));
      // Its CSV is not compared, because the same missing answers would fail the check inside
      // ReadCsv.
      continue;
    }
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    EXPECT_EQ(read.file, ReadCsv(c.csv));
    // Shuffled banks can agree only if the shuffle is reproducible and does not depend on the kind
    // of file the rows came from.
    EXPECT_EQ(ReadWorkbook(c.workbook, std::nullopt, true).file, ReadCsv(c.csv, true));
  }
}

TEST(WorkbookReaderTest, EachProblemIsNamedByItsSheetAndCell) {
  // A cell's `s` is an index into cellXfs, not a format id. Here s=1 is the built-in format 14, a
  // date; s=2 is 164, a date format of the workbook's own; s=3 is 165, a time; s=4 is 166, whose
  // `d` is quoted text, so the cell stays a number.
  const std::string styles =
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"166\" "
      "formatCode=\"0.00&quot;d&quot;\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
      "<xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
      "</cellXfs>";
  // One character past the 77 that an answer may have.
  const std::string long_answer(78, 'x');
  struct Case {
    const char* what;
    std::string workbook;
    // The full list in the order told. A cell's kind is judged as the cell is handed over, so its
    // problem comes before one found for the row as a whole, such as `fewer than 2 answers`.
    std::vector<std::string> problems;
  };
  const Case kCases[] = {
      {"a date by a built-in format",
       Xlsx({{"Questions", kHeaderRow +
                               "<row r=\"2\"><c t=\"inlineStr\"><is><t>Q?</t></is></c><c "
                               "s=\"1\"><v>45000</v></c><c><v>3</v></c><c><v>1</v></c></row>"}},
            "", styles),
       {"Questions!B2: B2 holds a date: format the column as text"}},
      {"a date and a time by formats of the workbook's own; a number whose format quotes a d",
       Xlsx({{"Questions", kHeaderRow + "<row r=\"2\"><c t=\"inlineStr\"><is><t>Q?</t></is></c><c "
                                        "s=\"2\"><v>45000</v></c><c s=\"3\"><v>0.5</v></c><c "
                                        "s=\"4\"><v>1</v></c></row>"}},
            "", styles),
       {"Questions!B2: B2 holds a date: format the column as text",
        "Questions!C2: C2 holds a time: format the column as text"}},
      {"an error value and a date cell",
       Xlsx({{"Questions", kHeaderRow + "<row r=\"2\"><c t=\"inlineStr\"><is><t>Q?</t></is></c><c "
                                        "t=\"e\"><f>NA()</f><v>#N/A</v></c><c "
                                        "t=\"d\"><v>2024-01-01</v></c><c><v>1</v></c></row>"}}),
       {"Questions!B2: B2 holds an error value: correct its formula or type the text",
        "Questions!C2: C2 holds a date: format the column as text"}},
      {"the typing's problems at their cells, a sheet's name quoted",
       Xlsx({{"My sheet", kHeaderRow + InlineRow(2, {"Q?", "a", long_answer, "3"}) +
                              InlineRow(3, {"R?", "a\xC5\x82", "b", "1"})}}),
       {"'My sheet'!C2: answer longer than 77 characters",
        "'My sheet'!D2: correct answer \"3\" names no answer and is the text of none: give a "
        "number 1-2, a letter A-B or the text of one answer",
        "'My sheet'!B3: `\xC5\x82` (U+0142) at line 1 of the cell, column 2 has no form in the PC "
        "character set"}},
      {"title rows above the header, a date among them; a correct cell naming two answers",
       Xlsx({{"S",
              "<row r=\"1\"><c t=\"inlineStr\"><is><t>My quiz</t></is></c><c "
              "s=\"1\"><v>45000</v></c></row>" +
                  InlineRow(2, {"Fill in the rows below."}) +
                  InlineRow(3, {"Question - max 120 characters", "Answer 1 - max 75 characters",
                                "Answer 2 - max 75 characters",
                                "Correct answer(s) - choose at least one"}) +
                  InlineRow(4, {"Q?", "a", "b", "1,2"}) + InlineRow(5, {"R?", "a", "b", "A, B"})}},
            "", styles),
       {"S!D4: correct answer \"1,2\" names more than one answer: a game answer is right or "
        "wrong: name one",
        "S!D5: correct answer \"A, B\" names more than one answer: a game answer is right or "
        "wrong: name one"}},
      {"a header without the correct column",
       Xlsx({{"S", InlineRow(1, {"question", "answer 1", "answer 2"}) +
                       InlineRow(2, {"Q?", "a", "b"})}}),
       {"S!C1: no column \"correct\""}},
      {"an .ods: a date, a time and an error value",
       Ods({{"T", kOdsHeader +
                      "<table:table-row><table:table-cell office:value-type=\"date\" "
                      "office:date-value=\"2024-01-01\"><text:p>01/01/24</text:p>"
                      "</table:table-cell><table:table-cell office:value-type=\"time\" "
                      "office:time-value=\"PT12H\"><text:p>12:00</text:p></table:table-cell>"
                      "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\">"
                      "<text:p>#N/A</text:p></table:table-cell><table:table-cell "
                      "office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
                      "</table:table-cell></table:table-row>"}}),
       {"T!A2: A2 holds a date: format the column as text",
        "T!B2: B2 holds a time: format the column as text",
        "T!C2: C2 holds an error value: correct its formula or type the text"}},
      {"pictures anchored at cells of the bank's columns, over text or over none; in a row of "
       "its own; a chart; a picture and a date in a column left out",
       Xlsx(
           {{"S", InlineRow(1, {"question", "answer 1", "answer 2", "correct", "Image"}) +
                      InlineRow(2, {"Q?", "a", "b", "1"}) + InlineRow(3, {"R?", "a", "", "1"}) +
                      "<row r=\"6\"><c t=\"inlineStr\"><is><t>T?</t></is></c><c t=\"inlineStr\">"
                      "<is><t>a</t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c><c><v>2</v></c>"
                      "<c s=\"1\"><v>45000</v></c></row>"}},
           "", styles,
           Drawing({{0, 1, true}, {2, 2, true}, {3, 3, true}, {1, 5, false}, {4, 5, true}})),
       // The row whose answer is a picture alone has one answer fewer, and is told so too.
       {"S!A2: A2 holds an image: give the question as text",
        "S!C3: C3 holds an image: give the answer as text", "S!A3: fewer than 2 answers",
        "S!D4: D4 holds an image: give the correct answer as text"}},
      {"a picture placed in a cell",
       Xlsx({{"S", kHeaderRow + "<row r=\"2\"><c t=\"inlineStr\"><is><t>Q?</t></is></c><c "
                                "t=\"inlineStr\"><is><t>a</t></is></c><c t=\"e\" "
                                "vm=\"1\"><v>#VALUE!</v></c><c><v>1</v></c></row>"}}),
       {"S!C2: C2 holds an image: give the answer as text"}},
      {"an .ods: pictures in cells, over text or over none, the frame's caption no text of the "
       "cell; a picture in a column left out",
       Ods({{"T", OdsRow({"question", "answer 1", "answer 2", "correct", "Image", "comment"}) +
                      "<table:table-row>" + OdsPictureCell("Q?") +
                      "<table:table-cell office:value-type=\"string\"><text:p>a</text:p>"
                      "</table:table-cell>" +
                      OdsPictureCell("") +
                      "<table:table-cell office:value-type=\"float\" office:value=\"1\">"
                      "<text:p>1</text:p></table:table-cell>" +
                      OdsPictureCell("") + OdsPictureCell("") + "</table:table-row>"}}),
       {"T!A2: A2 holds an image: give the question as text",
        "T!C2: C2 holds an image: give the answer as text",
        "T!F2: F2 holds an image: give the comment as text", "T!A2: fewer than 2 answers"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadWorkbook(c.workbook);
    EXPECT_FALSE(read.refusal) << *read.refusal;
    // Compared whole, so an extra problem, for the chart or for the number with the quoted `d`,
    // fails a case as surely as a missing one.
    EXPECT_EQ(read.problems, c.problems);
  }
}

TEST(WorkbookReaderTest, TheSheetIsTheFirstOrTheOneNamed) {
  const std::string xlsx = Xlsx({{"One", kHeaderRow + InlineRow(2, {"First?", "a", "b", "1"})},
                                 {"Two", kHeaderRow + InlineRow(2, {"Second?", "a", "b", "2"})}});
  const std::string ods = Ods({{"One", kOdsHeader + OdsRow({"First?", "a", "b", "1"})},
                               {"Two", kOdsHeader + OdsRow({"Second?", "a", "b", "2"})}});
  for (const std::string& workbook : {xlsx, ods}) {
    EXPECT_NE(ReadWorkbook(workbook).file.find("First?"), std::string::npos);
    EXPECT_NE(ReadWorkbook(workbook, "Two").file.find("Second?"), std::string::npos);
    // Names are matched with their case, so `two` does not find `Two`; the refusal lists the
    // sheets there are, in the workbook's order.
    EXPECT_EQ(ReadWorkbook(workbook, "two").refusal, "no sheet \"two\"; the sheets: One, Two");
  }
}

TEST(WorkbookReaderTest, WhatIsNoWorkbookIsOneLineThatSaysWhatToDo) {
  // The reader knows an old binary Office file by these first eight bytes. The zeros after them
  // hold no stream name, so this file is told as an .xls.
  const std::string ole =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
  std::string encrypted = ole;
  // The name is UTF-16, two bytes a letter, and its length is passed to keep the zero bytes: 16
  // letters make 32 bytes. They overwrite 32 zeros, so the size stays the same. The offset 300 has
  // no meaning, since the reader searches the whole file.
  encrypted.replace(300, 32, std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
  // The reader tells the kind of workbook before it looks for encryption, so the archive must
  // first pass as an .xlsx. One encrypted entry beside a plain `x` is then enough for the refusal.
  std::string xlsx_encrypted_entry =
      MadeZip({{"xl/workbook.xml", "<workbook/>", true, true}, {"x", "y"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* refusal;
  };
  // The damaged ZIP is cut to 60 bytes, which keeps the mark at its start but loses the directory
  // at its end: it passes the first check and fails on opening. The faults of the last two cases
  // come from reading the sheet and are passed on as they are, without the advice on how to save.
  const Case kCases[] = {
      {"an .xls", ole,
       "an Excel 97-2003 workbook (.xls) or another old binary Office file, which is not read: "
       "save it as .xlsx, .ods or CSV UTF-8"},
      {"an encrypted workbook", encrypted,
       "an encrypted (password-protected) workbook, which cannot be read: save it without a "
       "password, as .xlsx, .ods or CSV UTF-8"},
      {"a workbook's entry encrypted", xlsx_encrypted_entry,
       "an encrypted (password-protected) workbook, which cannot be read: save it without a "
       "password, as .xlsx, .ods or CSV UTF-8"},
      {"an encrypted .ods",
       Ods({{"T", kOdsHeader}},
           "<manifest:manifest><manifest:encryption-data/></manifest:manifest>"),
       "an encrypted (password-protected) workbook, which cannot be read: save it without a "
       "password, as .xlsx, .ods or CSV UTF-8"},
      {"a Numbers file", MadeZip({{"Index/Document.iwa", "x"}, {"Metadata/Properties.plist", ""}}),
       "a Numbers workbook, which is not read: export it as .xlsx or CSV UTF-8"},
      {"an .xlsb", MadeZip({{"xl/workbook.bin", "x"}}),
       "an Excel binary workbook (.xlsb), which is not read: save it as .xlsx, .ods or CSV UTF-8"},
      {"a ZIP of something else", MadeZip({{"word/document.xml", "<w/>"}}),
       "a ZIP archive that holds no workbook: give the .xlsx or .ods itself, or save the sheet "
       "as CSV UTF-8"},
      {"no ZIP at all", "question,answer 1\n",
       "no workbook (not a ZIP archive): give the .xlsx or .ods itself, or save it as .xlsx, "
       ".ods or CSV UTF-8"},
      {"a damaged ZIP", MadeZip({{"xl/workbook.xml", "<workbook/>"}}).substr(0, 60),
       "the ZIP archive is damaged (its directory cannot be read); save it as .xlsx, .ods or CSV "
       "UTF-8"},
      {"a sheet whose XML is damaged", Xlsx({{"S", "<row><c>"}}),
       "xl/worksheets/sheet1.xml:1: the XML is not well-formed"},
      {"a sheet with a DOCTYPE",
       MadeZip({{"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><workbook/>"}}),
       "xl/workbook.xml:1: the XML has a DOCTYPE, which is not read"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadWorkbook(c.bytes);
    EXPECT_EQ(read.refusal, c.refusal);
    // A refused workbook must yield no question, even where the fault is found while the sheet is
    // being read.
    EXPECT_EQ(read.file, "");
  }
}

TEST(WorkbookReaderTest, HostileWorkbooksAreRefusedInBoundedTimeAndMemory) {
  // 70 MiB of shared strings, deflated to well under one; and three million empty ones.
  std::string huge;
  // An item is 1,016 bytes of XML for 1,000 of text, so passing 70 MiB takes 72,245 items. They
  // hold about 72.2 million bytes of text, past the bound of 64 MiB (67,108,864).
  const std::string item = "<si><t>" + std::string(1000, 'w') + "</t></si>";
  while (huge.size() < (std::size_t{70} << 20)) huge += item;
  std::string many;
  // These strings have no text and yet are refused by the same bound, so the reader's tally must
  // charge something for a string itself besides its letters.
  for (int i = 0; i < 3000000; ++i) many += "<si/>";
  // A million nested elements in the sheet.
  std::string deep;
  // The elements are never closed, yet the expected fault is the depth and not malformed XML:
  // reading has to stop at the bound, long before the missing end tags matter.
  for (int i = 0; i < 1000000; ++i) deep += "<a>";
  struct Case {
    const char* what;
    std::string workbook;
    const char* refusal;
  };
  const Case kCases[] = {
      {"huge shared strings", Xlsx({{"S", kHeaderRow}}, huge),
       "xl/sharedStrings.xml: the shared strings hold more than 64 MiB of text"},
      {"many shared strings", Xlsx({{"S", kHeaderRow}}, many),
       "xl/sharedStrings.xml: the shared strings hold more than 64 MiB of text"},
      {"deep nesting", Xlsx({{"S", deep}}),
       "xl/worksheets/sheet1.xml:1: the XML nests deeper than 256 elements"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The archives were built with the table above, so the clock covers feeding, unpacking and
    // reading alone. A steady clock does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    const Read read = ReadWorkbook(c.workbook);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(read.refusal, c.refusal);
    // The time to read up to the bound, with room for a machine busy with other builds.
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

TEST(WorkbookReaderTest, CellsFarOrRepeatedCostNoMoreThanTheColumnsABankHas) {
  // Each row a cell in the sheet's last column; a cell repeated across every column of a
  // row repeated two thousand times: thirty million cells in a few bytes.
  std::string far_rows;
  // Rows 2 to 20001 are 20,000 rows, with one problem expected from each. XFD is column 16384, the
  // last that an .xlsx sheet has.
  for (int r = 2; r <= 20001; ++r)
    far_rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) +
                "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  struct Case {
    const char* what;
    std::string workbook;
    std::size_t problems;
    const char* first;
  };
  // BM is column 65 (2 x 26 + 13). SheetBank moves a cell lying further out to the first column
  // past the most a bank may have, so XFD2 is told as BM2, and the empty cells filled in before it
  // raise nothing. In the .ods the cells E to BM hold text: 65 - 4 = 61 problems, and the one for
  // D makes 62 a row, 124,000 over 2,000 rows. Its cells beyond BM are dropped.
  const Case kCases[] = {
      {"cells in the last column", Xlsx({{"S", kHeaderRow + far_rows}}), 20000,
       "S!BM2: more fields than the header row names"},
      {"a cell repeated across a row repeated down the sheet",
       Ods({{"T", kOdsHeader +
                      "<table:table-row table:number-rows-repeated=\"2000\"><table:table-cell "
                      "table:number-columns-repeated=\"16384\" office:value-type=\"string\">"
                      "<text:p>x</text:p></table:table-cell></table:table-row>"}}),
       // Each row: 61 fields past the four of the header, and its correct answer "x".
       std::size_t{2000} * 62, "T!E2: more fields than the header row names"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Read read = ReadWorkbook(c.workbook);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(read.refusal);
    // Ends the test here if the list is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(read.problems.empty());
    EXPECT_EQ(read.problems.front(), c.first);
    EXPECT_EQ(read.problems.size(), c.problems);
    // The time to read up to the bound, with room for a machine busy with other builds.
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace vellicor

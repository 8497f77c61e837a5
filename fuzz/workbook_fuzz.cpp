// Any bytes as the sheet of an .xlsx and as the content of an .ods: read or refused, never a
// crash; the same result when read again; and a workbook without problems gives a question
// file that its own reader reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/workbook_reader.h"
#include "banks/zip_maker_test.h"
#include "fuzz/bank_split.h"

namespace {

// Holds what one reading hands on, as plain values that two readings can be compared by. Order
// counts: the same questions in another order are a difference.
struct Gathered : vellicor::WorkbookHandler {
  void Question(const vellicor::EntryBuffers& question) override {
    records.push_back(vellicor::RecordLines(question));
  }
  void Problem(const std::string& place, const std::string& message) override {
    // Place and message are joined, so the same message at another cell also makes two readings
    // differ.
    problems.push_back(place + ": " + message);
  }
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> problems;
  std::optional<std::string> refusal;
  bool operator==(const Gathered& other) const {
    return records == other.records && problems == other.problems && refusal == other.refusal;
  }
};

Gathered Read(const std::string& workbook) {
  Gathered gathered;
  vellicor::WorkbookReader reader(gathered, vellicor::TypingRules{}, false, std::nullopt);
  reader.Feed(workbook);
  reader.Finish();
  // The refusal does not come through the handler, so it is fetched here, after Finish, when the
  // reading is complete.
  gathered.refusal = reader.refusal();
  return gathered;
}

// The size is that of the fuzz input, not of the packed workbook, and serves the failure report
// alone.
void Check(const std::string& workbook, std::size_t size) {
  const Gathered first = Read(workbook);
  if (!(Read(workbook) == first)) vellicor::fuzz::Fail("a second reading differs", size);
  // A refusal or a problem ends the check here: only the records of a sound workbook must form a
  // sound question file.
  if (first.refusal || !first.problems.empty()) return;
  std::string file = vellicor::TitleLine("Fuzz") + std::string(vellicor::kLineEnd) +
                     vellicor::AuthorLine("Fuzz") + std::string(vellicor::kLineEnd);
  for (const std::vector<std::string>& record : first.records) {
    for (const std::string& line : record) file.append(line).append(vellicor::kLineEnd);
  }
  // Counts the problems and keeps the records, so a file that reads with a complaint fails even if
  // its records match.
  vellicor::fuzz::ReadBack back;
  vellicor::QaFileReader reader(back);
  reader.Feed(file);
  reader.Finish();
  if (back.problems > 0 || back.records != first.records)
    vellicor::fuzz::Fail("the question file of a sound workbook reads back otherwise", size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sheet(reinterpret_cast<const char*>(data), size);
  const std::string relations =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The path to the sheet: the workbook names r1, the relationships lead from r1 to
  // worksheets/sheet1.xml, taken from xl/, and the input lies there. With this frame fixed,
  // mutations go to the sheet's XML, not to the ZIP structure.
  Check(vellicor::MadeZip({{"xl/workbook.xml",
                            "<workbook xmlns:r=\"" + relations +
                                "\"><sheets><sheet name=\"S\" r:id=\"r1\"/></sheets></workbook>",
                            false},
                           {"xl/_rels/workbook.xml.rels",
                            "<Relationships><Relationship Id=\"r1\" Type=\"" + relations +
                                "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>",
                            false},
                           {"xl/worksheets/sheet1.xml", sheet, false}}),
        size);
  // The same bytes again, now as the whole content.xml.
  Check(vellicor::MadeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                           {"content.xml", sheet, false}}),
        size);
  return 0;
}

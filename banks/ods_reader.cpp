/*
 * Reads one sheet out of an OpenDocument spreadsheet's content.xml and passes its filled cells on
 * row by row. ReadOdsSheet runs the XML through Content, whose Start picks the sheet and notes
 * each cell's kind and repeat count, while Text collects what the cell shows. EndCell settles the
 * final text and stores it in cells_; EndRow sends the stored cells to the receiver once for each
 * repeat of the row. Row and column numbers start at 1 and advance over empty stretches too, so
 * the gaps keep their place.
 */
#include "banks/ods_reader.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "banks/workbook_xml.h"

namespace vellicor {

namespace {

constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kCalcExtension =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
// More blanks than a cell's text:s could mean for a question.
constexpr int kMostBlanks = 1 << 10;
constexpr std::size_t kMostCellText = 1 << 20;

// Unlike an empty value, a missing attribute gives nullopt, so that callers can choose their own
// default.
std::optional<std::string_view> Attribute(std::span<const XmlAttribute> attributes,
                                          std::string_view space, std::string_view local) {
  for (const XmlAttribute& a : attributes) {
    if (a.name.Is(space, local)) return a.value;
  }
  return std::nullopt;
}

// A repeat count from 1 to `most`. A missing attribute, "0" and "3x" all give 1, and so does a
// number too large for long long, since from_chars then leaves count as it was.
int Count(std::span<const XmlAttribute> attributes, std::string_view local, int most) {
  const std::string_view text = Attribute(attributes, kTable, local).value_or("1");
  long long count = 1;
  if (std::from_chars(text.data(), text.data() + text.size(), count).ptr !=
          text.data() + text.size() ||
      count < 1)
    return 1;
  return static_cast<int>(std::min<long long>(count, most));
}

// A cell held back until its row ends, because the row may have to be sent several times.
struct Cell {
  int column;
  CellKind kind;
  std::string text;
};

class Content : public WorkbookPart {
 public:
  Content(const std::optional<std::string>& wanted, std::string& name, SheetRows& rows)
      : wanted_(wanted), name_(name), rows_(rows) {}

  std::vector<std::string> names;
  bool found = false;

  void Start(const XmlName& n, std::span<const XmlAttribute> attributes) override {
    if (stopped) return;
    if (n.Is(kTable, "table")) {
      // A table inside a cell raises the depth to 2, so it is neither listed as a sheet nor read
      // as part of one.
      ++table_depth_;
      if (table_depth_ == 1) {
        std::string table_name(Attribute(attributes, kTable, "name").value_or(""));
        names.push_back(table_name);
        // Without a wanted name the first sheet is taken. Of two sheets with the same name only
        // the first is read, as found is set by then.
        reading_ = !found && (!wanted_ || *wanted_ == table_name);
        if (reading_) {
          found = true;
          name_ = table_name;
        }
      }
      return;
    }
    if (!reading_ || table_depth_ != 1) return;
    // A note, or a frame anchored to the cell (a picture, a text box): none of the cell's text.
    if (annotation_ > 0 || n.Is(kOffice, "annotation") || (in_cell_ && n.Is(kDraw, "frame"))) {
      if (in_cell_ && n.Is(kDraw, "image")) picture_ = true;
      // Counts the open elements inside the skipped part: a note with one paragraph goes to 1,
      // then 2, and End brings it back to 0, where cell text counts again.
      ++annotation_;
      return;
    }
    if (n.Is(kTable, "table-row")) {
      repeated_rows_ = Count(attributes, "number-rows-repeated", kMostSheetRows);
      column_ = 0;
      cells_.clear();
    } else if (n.Is(kTable, "table-cell") || n.Is(kTable, "covered-table-cell")) {
      in_cell_ = true;
      paragraphs_ = 0;
      repeated_cells_ = Count(attributes, "number-columns-repeated", kMostSheetColumns);
      text_.clear();
      kind_ = CellKind::kText;
      picture_ = false;
      value_.reset();
      const std::string_view type = Attribute(attributes, kOffice, "value-type").value_or("");
      if (type == "float") {
        kind_ = CellKind::kNumber;
        // The stored number is used rather than the shown text, which may be rounded by the cell's
        // format.
        value_ = Attribute(attributes, kOffice, "value").value_or("");
      } else if (type == "percentage" || type == "currency") {
        kind_ = CellKind::kNumber;  // as shown, with its sign
      } else if (type == "boolean") {
        kind_ = CellKind::kBoolean;
        value_ = Attribute(attributes, kOffice, "boolean-value").value_or("") == "true" ? "TRUE"
                                                                                        : "FALSE";
      } else if (type == "date") {
        kind_ = CellKind::kDate;
      } else if (type == "time") {
        kind_ = CellKind::kTime;
      }
      // Comes last so that an error overrides the kind chosen from the type above.
      if (Attribute(attributes, kCalcExtension, "value-type").value_or("") == "error")
        kind_ = CellKind::kError;
    } else if (in_cell_ && n.Is(kText, "p")) {
      // Breaks go between paragraphs only: "a" and "b" become "a", LF, "b".
      if (paragraphs_++ > 0) Add("\n");
    } else if (in_cell_ && n.Is(kText, "s")) {
      const std::string_view text = Attribute(attributes, kText, "c").value_or("1");
      // Stays 1 when the count cannot be read.
      int blanks = 1;
      std::from_chars(text.data(), text.data() + text.size(), blanks);
      Add(std::string(static_cast<std::size_t>(std::clamp(blanks, 1, kMostBlanks)), ' '));
    } else if (in_cell_ && n.Is(kText, "line-break")) {
      Add("\n");
    } else if (in_cell_ && n.Is(kText, "tab")) {
      Add("\t");
    }
  }

  void End(const XmlName& n) override {
    if (stopped) return;
    if (n.Is(kTable, "table")) {
      if (--table_depth_ == 0) reading_ = false;
      return;
    }
    if (!reading_ || table_depth_ != 1) return;
    if (annotation_ > 0) {
      --annotation_;
      return;
    }
    if (n.Is(kTable, "table-cell") || n.Is(kTable, "covered-table-cell")) {
      in_cell_ = false;
      EndCell();
    } else if (n.Is(kTable, "table-row")) {
      EndRow();
    }
  }

  void Text(std::string_view piece) override {
    // Before the first paragraph there is only the layout between elements, which is no cell text.
    if (stopped || !reading_ || !in_cell_ || annotation_ > 0 || paragraphs_ == 0) return;
    Add(piece);
  }

 private:
  void Add(std::string_view piece) {
    text_.append(piece);
    // Once this is set, Start, End and Text all return at once.
    if (text_.size() > kMostCellText) stopped = "a cell holds more than 1 MiB of text";
  }

  void EndCell() {
    // With column_ at 2 and a repeat of 3, the cell fills columns 3 to 5 and column_ becomes 5.
    const int first = column_ + 1;
    if (picture_) kind_ = CellKind::kImage;
    column_ = std::min(column_ + repeated_cells_, kMostSheetColumns);
    if (value_ && kind_ == CellKind::kNumber) {
      double number = 0;
      // A value that is not wholly a number leaves the shown text in place.
      if (std::from_chars(value_->data(), value_->data() + value_->size(), number).ptr ==
          value_->data() + value_->size())
        text_ = GeneralNumber(number);
    } else if (value_) {
      text_ = *value_;
    }
    // Returns only after column_ has moved on, so an empty cell still shifts those after it. A
    // picture is kept even without text.
    if (text_.empty() && !picture_) return;
    // Copies stop one column past the bank's limit, so a filled cell repeated to the sheet's edge
    // does not swell the list.
    for (int c = first; c <= std::min(column_, kMostBankColumns + 1); ++c)
      cells_.push_back({c, kind_, text_});
  }

  void EndRow() {
    const int first = row_ + 1;
    row_ = std::min(row_ + repeated_rows_, kMostSheetRows);
    // An empty row repeated to the end of the sheet costs nothing here: the row number moves on,
    // and neither Cell nor RowEnd is called.
    if (cells_.empty()) return;
    for (int r = first; r <= row_; ++r) {
      for (const Cell& cell : cells_) {
        // Copied afresh for each call, so cells_ stays whole for the next repeat of the row.
        text_ = cell.text;
        rows_.Cell(r, cell.column, cell.kind, text_);
      }
      rows_.RowEnd(r);
    }
  }

  const std::optional<std::string>& wanted_;
  std::string& name_;
  SheetRows& rows_;
  int table_depth_ = 0;
  bool reading_ = false;
  int annotation_ = 0;
  int row_ = 0;
  int repeated_rows_ = 1;
  int column_ = 0;
  int repeated_cells_ = 1;
  bool in_cell_ = false;
  int paragraphs_ = 0;
  CellKind kind_ = CellKind::kText;
  bool picture_ = false;
  std::optional<std::string> value_;
  std::string text_;
  std::vector<Cell> cells_;
};

}  // namespace

std::optional<std::string> ReadOdsSheet(const ZipArchive& archive,
                                        const std::optional<std::string>& wanted, std::string& name,
                                        SheetRows& rows) {
  const ArchiveEntry* entry = archive.Find("content.xml");
  if (entry == nullptr) return std::string("the spreadsheet has no content.xml");
  Content content(wanted, name, rows);
  // A reading fault is returned before the check for the sheet, since the names gathered up to a
  // fault may not be all of them.
  if (auto fault = ReadXmlEntry(archive, *entry, kMostSheetXml, content)) return fault;
  if (!content.found) {
    if (!wanted) return std::string("the spreadsheet has no sheet");
    std::string names;
    for (const std::string& n : content.names) names += (names.empty() ? "" : ", ") + n;
    return "no sheet \"" + *wanted + "\"; the sheets: " + names;
  }
  return std::nullopt;
}

}  // namespace vellicor

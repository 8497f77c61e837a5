/*
 * Reads one sheet of an xlsx workbook and hands its cells, row by row, to a SheetRows.
 * ReadXlsxSheet finds the sheet's entry through the workbook's list and relations, then loads the
 * shared strings, the styles and the picture anchors, because cells refer to these by index or by
 * place. The sheet itself is streamed last, through SheetCells. Every XML part is a WorkbookPart
 * that gathers what it needs from the events and may set stopped to end the reading. A failure can
 * therefore come after some rows were handed on.
 */
#include "banks/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "banks/workbook_xml.h"

namespace vellicor {

namespace {

constexpr std::string_view kWorkbook = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelations = "xl/_rels/workbook.xml.rels";

// Compares the local name and whether there is a namespace, not which one: with spaced set, "r:id"
// is found and a plain "id" passed over. The result is a view of the attribute's text, so the
// parts copy what they keep.
std::optional<std::string_view> Attribute(std::span<const XmlAttribute> attributes,
                                          std::string_view local, bool spaced = false) {
  for (const XmlAttribute& a : attributes) {
    if (a.name.local == local && a.name.space.empty() != spaced) return a.value;
  }
  return std::nullopt;
}

// "_x000D_" and the like: a character that XML cannot hold as it is.
void DecodeEscapes(std::string& text) {
  if (text.find("_x") == std::string::npos) return;
  std::string made;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned code = 0;
    // Takes exactly four hex digits between "_x" and "_": "_x000D_" is a CR, while "_x00G0_" stays
    // as it stands because from_chars ends before the closing underscore. The length is tested
    // before the seventh character is looked at.
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
        std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr ==
            text.data() + i + 6) {
      // Written as UTF-8. Four hex digits reach 0xFFFF at most, so three bytes are the longest
      // form: 0x20AC becomes E2 82 AC.
      if (code < 0x80) {
        made += static_cast<char>(code);
      } else if (code < 0x800) {
        made += static_cast<char>(0xC0 | code >> 6);
        made += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        made += static_cast<char>(0xE0 | code >> 12);
        made += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        made += static_cast<char>(0x80 | (code & 0x3F));
      }
      // Goes on behind the closing underscore, so what was made is not decoded again:
      // "_x005F_x000D_" gives the literal "_x000D_".
      i += 6;
    } else {
      made += text[i];
    }
  }
  text.swap(made);
}

// A cell's text as typed.
void CellText(std::string& text) {
  // Decoding comes first, since it can make a CR that the second step has to fold: "_x000D_"
  // before a line feed ends as one "\n".
  DecodeEscapes(text);
  NormalizeLineBreaks(text);
}

// The relation is an id to look up among the workbook's relations, not the name of an entry.
struct SheetEntry {
  std::string name;
  std::string relation;
};

// Keeps the sheets in the order of the workbook, which decides the sheet read when no name is
// wanted.
class WorkbookSheets : public WorkbookPart {
 public:
  std::vector<SheetEntry> sheets;
  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override {
    if (name.local != "sheet") return;
    SheetEntry sheet;
    sheet.name = Attribute(attributes, "name").value_or("");
    sheet.relation = Attribute(attributes, "id", true).value_or("");
    sheets.push_back(std::move(sheet));
  }
  void End(const XmlName&) override {}
  void Text(std::string_view) override {}
};

struct Relation {
  std::string id, type, target;
};

class Relations : public WorkbookPart {
 public:
  std::vector<Relation> relations;
  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override {
    if (name.local != "Relationship") return;
    relations.push_back({std::string(Attribute(attributes, "Id").value_or("")),
                         std::string(Attribute(attributes, "Type").value_or("")),
                         std::string(Attribute(attributes, "Target").value_or(""))});
  }
  void End(const XmlName&) override {}
  void Text(std::string_view) override {}
  // The entry a relation's target names, from the folder of the part whose relations they
  // are ("xl" for the workbook's).
  static std::string EntryOf(std::string_view target, std::string_view folder = "xl") {
    // A leading slash counts from the archive's root: "/xl/a.xml" is "xl/a.xml". Otherwise each
    // "../" drops the last folder, so "../drawings/d.xml" from "xl/worksheets" is
    // "xl/drawings/d.xml". Steps above the root stay at the root.
    if (target.starts_with("/")) return std::string(target.substr(1));
    std::string entry(folder);
    for (; target.starts_with("../"); target.remove_prefix(3)) {
      const std::size_t up = entry.rfind('/');
      entry.erase(up == std::string::npos ? 0 : up);
    }
    return (entry.empty() ? "" : entry + "/") + std::string(target);
  }
  // Compares the end of the type, which is a long URI, and takes the first that fits. The pointer
  // goes into the vector, so it holds only while no relation is added.
  const Relation* OfType(std::string_view ending) const {
    for (const Relation& r : relations) {
      if (r.type.ends_with(ending)) return &r;
    }
    return nullptr;
  }
};

// A built-in format that shows a date or a time.
CellKind BuiltInKind(int id) {
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return CellKind::kTime;
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
    return CellKind::kDate;
  // Ids in neither list are numbers, among them 0, which stands in for a style that names no
  // format.
  return CellKind::kNumber;
}

// A format code's kind by its letters outside quotes, brackets and escapes.
CellKind CodeKind(std::string_view code) {
  bool day_or_year = false, month = false, hour_or_second = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(code[i] | 0x20);
    // Quoted and bracketed text is jumped over, so the "d" and "y" of "days" in quotes, or the "d"
    // of "[Red]", make no date. Where the closing sign is missing the scan ends with what was
    // found so far.
    if (code[i] == '"' || code[i] == '[') {
      const std::size_t end = code.find(code[i] == '"' ? '"' : ']', i + 1);
      // "[h]", "[mm]", "[ss]": hours, minutes or seconds elapsed.
      if (code[i] == '[' && end != std::string_view::npos && end > i + 1 &&
          std::string_view("hHmMsS").find(code[i + 1]) != std::string_view::npos)
        hour_or_second = true;
      i = end;
      if (i == std::string_view::npos) break;
    } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
      // These three signs take the next character with them, so a "d" behind a backslash is no
      // day.
      ++i;
    } else if (c == 'd' || c == 'y') {
      day_or_year = true;
    } else if (c == 'm') {
      month = true;
    } else if (c == 'h' || c == 's') {
      hour_or_second = true;
    }
  }
  // The order settles mixed codes: "yyyy-mm-dd hh:mm" is a date, "mm:ss" a time, "mmmm" alone a
  // date and "0.00" a number.
  if (day_or_year) return CellKind::kDate;
  if (hour_or_second) return CellKind::kTime;  // "m" beside them is minutes
  return month ? CellKind::kDate : CellKind::kNumber;
}

// Resolves each cell style to a kind as it is read, so the number formats have to come before
// cellXfs in the part. A position in kinds is the number a cell gives in its "s" attribute.
class Styles : public WorkbookPart {
 public:
  std::vector<CellKind> kinds;  // by the style's number
  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override {
    if (name.local == "numFmt") {
      int id = 0;
      const std::string_view text = Attribute(attributes, "numFmtId").value_or("");
      // An id that does not parse leaves the 0 in place.
      std::from_chars(text.data(), text.data() + text.size(), id);
      codes_.emplace_back(id, CodeKind(Attribute(attributes, "formatCode").value_or("")));
    } else if (name.local == "cellXfs") {
      in_cells_ = true;
    } else if (name.local == "xf" && in_cells_) {
      // Counted only inside cellXfs: the part has xf elements in other lists too, and taking them
      // in would shift the style numbers.
      int id = 0;
      const std::string_view text = Attribute(attributes, "numFmtId").value_or("0");
      std::from_chars(text.data(), text.data() + text.size(), id);
      CellKind kind = BuiltInKind(id);
      // A format the workbook defines overrides the built-in kind of the same id; among several
      // with one id the last wins.
      for (const auto& [code_id, code_kind] : codes_) {
        if (code_id == id) kind = code_kind;
      }
      // Styles past 65536 are dropped, and a cell that names one is read as a plain number.
      if (kinds.size() < kMostStyles) kinds.push_back(kind);
    }
  }
  void End(const XmlName& name) override {
    if (name.local == "cellXfs") in_cells_ = false;
  }
  void Text(std::string_view) override {}

 private:
  static constexpr std::size_t kMostStyles = 1 << 16;
  std::vector<std::pair<int, CellKind>> codes_;
  bool in_cells_ = false;
};

// The text of a string item: its runs joined, a phonetic guide left out.
class StringText {
 public:
  // Text is taken only from "t" elements outside a phonetic guide, which is tracked as a depth.
  // Several runs append to the same string, so "ab" and "cd" in two runs give "abcd".
  void Start(const XmlName& name) {
    if (name.local == "rPh") ++phonetic_;
    if (name.local == "t" && phonetic_ == 0) in_text_ = true;
  }
  void End(const XmlName& name) {
    if (name.local == "rPh") --phonetic_;
    if (name.local == "t") in_text_ = false;
  }
  // Whether the piece was the item's text.
  bool Text(std::string_view piece, std::string& into) const {
    if (!in_text_) return false;
    into.append(piece);
    return true;
  }

 private:
  int phonetic_ = 0;
  bool in_text_ = false;
};

// The shared strings, their texts end to end in one block, so that a string costs its text
// and its end's four bytes, not a string of its own.
class SharedStrings : public WorkbookPart {
 public:
  // The part's size, which the texts cannot be larger than: the block is taken once, and
  // only what is written into it is memory.
  void Reserve(std::uint64_t size) {
    // The cap keeps a large stated size from reserving more than the texts may hold.
    text_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMostSharedText)));
  }
  std::size_t size() const { return ends_.size(); }
  // A string runs from the end of the one before it to its own: "ab", "" and "c" have the ends 2,
  // 2 and 3, so index 1 is empty. The index must be below size(), and the view holds only while
  // the block is unchanged.
  std::string_view operator[](std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }

  void Start(const XmlName& name, std::span<const XmlAttribute>) override {
    // ReadXmlEntry looks at stopped between pieces, so the events left in the current piece still
    // arrive and must not fill the emptied tables again.
    if (stopped) return;
    if (name.local == "si") {
      // Each string counts for more than its end's four bytes, so that millions of empty
      // ones are no small table either.
      Count(kStringCost);
      in_item_ = true;
      item_.clear();
    }
    item_text_.Start(name);
  }
  void End(const XmlName& name) override {
    item_text_.End(name);
    if (stopped || name.local != "si" || !in_item_) return;
    in_item_ = false;
    // Neither step lengthens the text, as seven characters become at most three bytes. The block
    // thus stays within what Count let through.
    CellText(item_);
    text_.append(item_);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  void Text(std::string_view piece) override {
    if (stopped || !in_item_) return;
    if (item_text_.Text(piece, item_)) Count(piece.size());
  }

 private:
  static constexpr std::size_t kStringCost = 32;

  // Adds up 32 for each string and the bytes of its text: three strings of ten bytes together
  // count 106. Past the limit both tables are emptied and the part stops.
  void Count(std::size_t bytes) {
    size_ += bytes;
    if (size_ <= kMostSharedText) return;
    stopped = "the shared strings hold more than " + std::to_string(kMostSharedText >> 20) +
              " MiB of text";
    text_ = {};
    ends_ = {};
  }

  StringText item_text_;
  bool in_item_ = false;
  std::string item_;
  std::string text_;
  std::vector<std::uint32_t> ends_;
  std::size_t size_ = 0;
};

// More pictures than any bank's cells could want.
constexpr std::size_t kMostPictures = 1 << 16;
// Spells out the value of kMostPictures, so the two must change together.
constexpr const char kTooManyPictures[] = "the sheet's drawings hold more than 65536 pictures";

// A place on the sheet, row and column from 1.
struct SheetCell {
  int row;
  int column;
  bool operator==(const SheetCell&) const = default;
  // Reading order, row before column. SheetCells walks the pictures once from front to back and
  // depends on it.
  bool operator<(const SheetCell& other) const {
    return row != other.row ? row < other.row : column < other.column;
  }
};

// The cells that a drawing's pictures are anchored at (a chart or a shape is no picture).
class DrawingAnchors : public WorkbookPart {
 public:
  std::vector<SheetCell> pictures;
  void Start(const XmlName& name, std::span<const XmlAttribute>) override {
    if (stopped) return;
    const std::string_view local = name.local;
    // Absolutely placed drawings name no cell and are not looked for. Each anchor starts with its
    // row and column unknown, so nothing carries over from the one before.
    if (local == "twoCellAnchor" || local == "oneCellAnchor") {
      in_anchor_ = true;
      picture_ = false;
      row_ = column_ = -1;
    } else if (in_anchor_ && local == "from") {
      in_from_ = true;
    } else if (in_from_ && (local == "row" || local == "col")) {
      // Points at the member that the digits are meant for; while it is set, Text gathers them,
      // possibly from several pieces.
      number_ = local == "row" ? &row_ : &column_;
      digits_.clear();
    } else if (in_anchor_ && local == "pic") {
      picture_ = true;
    }
  }
  void End(const XmlName& name) override {
    if (stopped) return;
    const std::string_view local = name.local;
    if (number_ != nullptr && (local == "row" || local == "col")) {
      int value = -1;
      // The whole text must be a number within range. Otherwise the value is -1, also on overflow,
      // and the anchor is dropped at its end without stopping the reading.
      if (std::from_chars(digits_.data(), digits_.data() + digits_.size(), value).ptr !=
              digits_.data() + digits_.size() ||
          value < 0 || value >= kMostSheetRows)
        value = -1;
      *number_ = value;
      number_ = nullptr;
    } else if (local == "from") {
      in_from_ = false;
    } else if (in_anchor_ && (local == "twoCellAnchor" || local == "oneCellAnchor")) {
      in_anchor_ = false;
      if (!picture_ || row_ < 0 || column_ < 0 || column_ >= kMostSheetColumns) return;
      if (pictures.size() == kMostPictures) {
        stopped = kTooManyPictures;
        return;
      }
      // Drawings count from 0 and the sheet from 1: row 4, column 1 is the cell B5.
      pictures.push_back({row_ + 1, column_ + 1});
    }
  }
  void Text(std::string_view piece) override {
    // More digits than a valid row or column needs; once 16 are there, further pieces are ignored.
    if (number_ != nullptr && digits_.size() < 16) digits_.append(piece);
  }

 private:
  bool in_anchor_ = false;
  bool in_from_ = false;
  bool picture_ = false;
  int row_ = -1;
  int column_ = -1;
  int* number_ = nullptr;
  std::string digits_;
};

// The column a cell's reference ("B7") names.
bool ColumnOf(std::string_view reference, int& column) {
  // Letters are digits from 1 to 26 with no zero: "Z" is 26, "AA" is 1 * 26 + 1 = 27 and "XFD" is
  // 16384. Testing the limit inside the loop keeps c from overflowing. On failure column is left
  // alone, which the caller counts on, and the row digits are not read.
  int c = 0;
  std::size_t i = 0;
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
    c = c * 26 + (reference[i] - 'A' + 1);
    if (c > kMostSheetColumns) return false;
  }
  if (i == 0) return false;
  column = c;
  return true;
}

// Merges the sheet's cells with the sorted pictures into calls of Cell and RowEnd. It holds
// references only, so the strings, styles and pictures must be complete before the reading and
// outlive it.
class SheetCells : public WorkbookPart {
 public:
  // `pictures`: the cells pictures are anchored at, in order.
  SheetCells(SheetRows& rows, const SharedStrings& strings, const std::vector<CellKind>& styles,
             const std::vector<SheetCell>& pictures)
      : rows_(rows), strings_(strings), styles_(styles), pictures_(pictures) {}

  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override {
    if (stopped) return;
    const std::string_view local = name.local;
    if (local == "row") {
      const int before = row_;
      int r = 0;
      const std::string_view text = Attribute(attributes, "r").value_or("");
      // A row whose number is missing, malformed or not above the last one is taken as the next,
      // so row_ only grows: a row 3 followed by one without a number gives 3 and 4.
      if (std::from_chars(text.data(), text.data() + text.size(), r).ptr ==
              text.data() + text.size() &&
          r > row_)
        row_ = r;
      else
        ++row_;
      if (row_ > kMostSheetRows) stopped = "the sheet has more than 1048576 rows";
      // Rows of pictures alone, between the rows the sheet has.
      PictureRowsBefore(row_, before);
      column_ = 0;
      row_has_cells_ = false;
    } else if (local == "c") {
      in_cell_ = true;
      type_ = Attribute(attributes, "t").value_or("n");
      // An error value with metadata of its own: a picture placed in the cell.
      in_cell_picture_ = Attribute(attributes, "vm").has_value();
      style_ = 0;
      if (const auto s = Attribute(attributes, "s"))
        std::from_chars(s->data(), s->data() + s->size(), style_);
      const auto reference = Attribute(attributes, "r");
      // Without a usable reference the cell stands right of the one before it: after column 2
      // comes 3.
      if (!reference || !ColumnOf(*reference, column_)) ++column_;
      if (column_ > kMostSheetColumns) stopped = "the sheet has more than 16384 columns";
      value_.clear();
      in_value_ = false;
    } else if (in_cell_ && local == "v") {
      in_value_ = true;
    } else if (in_cell_ && local == "is") {
      in_inline_ = true;
    } else if (in_inline_) {
      inline_.Start(name);
    }
  }

  void End(const XmlName& name) override {
    if (stopped) return;
    const std::string_view local = name.local;
    if (local == "v") {
      in_value_ = false;
    } else if (local == "is") {
      in_inline_ = false;
    } else if (in_inline_) {
      inline_.End(name);
    } else if (local == "c" && in_cell_) {
      in_cell_ = false;
      TakeCell();
    } else if (local == "row") {
      // One past the last column, so the row's remaining pictures all lie before it.
      PicturesBefore(SheetCell{row_, kMostSheetColumns + 1});
      // A row that handed over no cell gets no RowEnd, so the row numbers may have gaps.
      if (row_has_cells_) rows_.RowEnd(row_);
    } else if (local == "sheetData") {
      // No picture lies as low as this row, so those below the last row of the sheet are handed
      // over here.
      PictureRowsBefore(kMostSheetRows + 1, row_);
    }
  }

  void Text(std::string_view piece) override {
    if (stopped) return;
    // Only "v" and "is" open a state that gathers text, so a formula's own text is left out.
    if (in_value_) {
      value_.append(piece);
    } else if (!in_inline_ || !inline_.Text(piece, value_)) {
      return;
    }
    if (value_.size() > kMostCellText) stopped = "a cell holds more than 1 MiB of text";
  }

 private:
  static constexpr std::size_t kMostCellText = 1 << 20;

  // Hands the pictures of the row being read anchored left of `cell`.
  void PicturesBefore(SheetCell cell) {
    // The index moves forward only, so a picture passed here is not met again.
    for (; next_picture_ < pictures_.size() && pictures_[next_picture_] < cell; ++next_picture_) {
      if (pictures_[next_picture_].row < row_) continue;
      // Emptied before each call, so that a picture goes out without text whatever the string was
      // left with.
      no_text_.clear();
      row_has_cells_ = true;
      rows_.Cell(row_, pictures_[next_picture_].column, CellKind::kImage, no_text_);
    }
  }

  // Hands the rows between `after` and `row` that hold pictures alone.
  void PictureRowsBefore(int row, int after) {
    // Rows up to "after" are already done and their pictures skipped. With sheet rows 2 and 6 and
    // a picture in row 4, the start of row 6 hands over row 4 with its own RowEnd.
    while (next_picture_ < pictures_.size() && pictures_[next_picture_].row < row) {
      const int picture_row = pictures_[next_picture_].row;
      if (picture_row <= after) {
        ++next_picture_;
        continue;
      }
      for (; next_picture_ < pictures_.size() && pictures_[next_picture_].row == picture_row;
           ++next_picture_) {
        no_text_.clear();
        rows_.Cell(picture_row, pictures_[next_picture_].column, CellKind::kImage, no_text_);
      }
      rows_.RowEnd(picture_row);
    }
  }

  void TakeCell() {
    // Pictures further left go first, ahead of this cell.
    PicturesBefore(SheetCell{row_, column_});
    const bool picture =
        (in_cell_picture_ && type_ == "e") ||
        (next_picture_ < pictures_.size() && pictures_[next_picture_] == SheetCell{row_, column_});
    // Passed here, because the picture is handed over with this cell and would otherwise go out a
    // second time before the next cell or at the row's end.
    if (next_picture_ < pictures_.size() && pictures_[next_picture_] == SheetCell{row_, column_})
      ++next_picture_;
    CellKind kind = CellKind::kText;
    if (type_ == "s") {
      // Without a shared strings part the table is empty, and a cell of this type stops the
      // reading.
      std::size_t index = 0;
      if (std::from_chars(value_.data(), value_.data() + value_.size(), index).ptr !=
              value_.data() + value_.size() ||
          index >= strings_.size()) {
        stopped = CellName(row_, column_) + " names a shared string that is not there";
        return;
      }
      // Already decoded when the string was stored. Doing it again would turn a literal "_x000D_"
      // into a line break.
      value_.assign(strings_[index]);
    } else if (type_ == "inlineStr" || type_ == "str") {
      CellText(value_);
    } else if (type_ == "b") {
      kind = CellKind::kBoolean;
      value_ = value_ == "1" ? "TRUE" : "FALSE";
    } else if (type_ == "e") {
      kind = CellKind::kError;
    } else if (type_ == "d") {
      kind = CellKind::kDate;
    } else if (!value_.empty()) {
      double number = 0;
      if (std::from_chars(value_.data(), value_.data() + value_.size(), number).ptr !=
          value_.data() + value_.size()) {
        stopped = CellName(row_, column_) + " holds a number that is none";
        return;
      }
      // A style number outside the table means a plain number. A date or a time keeps its number
      // as text, and just the kind tells it apart.
      kind = style_ >= 0 && static_cast<std::size_t>(style_) < styles_.size()
                 ? styles_[static_cast<std::size_t>(style_)]
                 : CellKind::kNumber;
      value_ = GeneralNumber(number);
    }
    // Comes last, to override the kind found above; the cell's text still goes along with the
    // picture.
    if (picture) kind = CellKind::kImage;
    // Blank cells, such as those that carry only a style, are not handed over.
    if (value_.empty() && !picture) return;
    row_has_cells_ = true;
    rows_.Cell(row_, column_, kind, value_);
  }

  SheetRows& rows_;
  const SharedStrings& strings_;
  const std::vector<CellKind>& styles_;
  const std::vector<SheetCell>& pictures_;
  std::size_t next_picture_ = 0;
  bool in_cell_picture_ = false;
  int row_ = 0;
  int column_ = 0;
  bool row_has_cells_ = false;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_inline_ = false;
  StringText inline_;
  std::string type_;
  int style_ = 0;
  std::string value_;
  std::string no_text_;  // of a picture over no cell
};

std::optional<std::string> ReadPart(const ZipArchive& archive, std::string_view entry_name,
                                    std::uint64_t most, WorkbookPart& part, bool needed) {
  // An entry that is absent is a fault only where it is needed; otherwise the part stays empty.
  // One that is there but cannot be read is a fault either way.
  const ArchiveEntry* entry = archive.Find(entry_name);
  if (entry == nullptr)
    return needed ? std::optional<std::string>("the workbook has no " + std::string(entry_name))
                  : std::nullopt;
  return ReadXmlEntry(archive, *entry, most, part);
}

// The cells of the sheet that its drawings anchor pictures at, in order; why not, where a
// drawing cannot be read.
std::optional<std::string> ReadPictures(const ZipArchive& archive, const std::string& sheet_entry,
                                        std::vector<SheetCell>& pictures) {
  // The relations of a sheet lie in a folder beside it: those of "xl/worksheets/sheet1.xml" are in
  // "xl/worksheets/_rels/sheet1.xml.rels".
  const std::size_t slash = sheet_entry.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : sheet_entry.substr(0, slash);
  const std::string name = sheet_entry.substr(slash == std::string::npos ? 0 : slash + 1);
  Relations relations;
  if (auto fault =
          ReadPart(archive, (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels",
                   kMostPartXml, relations, false))
    return fault;
  for (const Relation& r : relations.relations) {
    if (!r.type.ends_with("/drawing")) continue;
    DrawingAnchors drawing;
    if (auto fault =
            ReadPart(archive, Relations::EntryOf(r.target, folder), kMostPartXml, drawing, false))
      return fault;
    pictures.insert(pictures.end(), drawing.pictures.begin(), drawing.pictures.end());
    // Each drawing has kept to the limit by itself; this holds their sum to it as well.
    if (pictures.size() > kMostPictures) return std::string(kTooManyPictures);
  }
  // SheetCells needs the order, and several pictures anchored at one cell become one.
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  return std::nullopt;
}

}  // namespace

// Goes by the workbook entry alone; whether the other parts are there shows when the sheet is
// read.
bool IsXlsx(const ZipArchive& archive) { return archive.Find(kWorkbook) != nullptr; }

std::optional<std::string> ReadXlsxSheet(const ZipArchive& archive,
                                         const std::optional<std::string>& wanted,
                                         std::string& name, SheetRows& rows) {
  WorkbookSheets sheets;
  if (auto fault = ReadPart(archive, kWorkbook, kMostPartXml, sheets, true)) return fault;
  Relations relations;
  if (auto fault = ReadPart(archive, kWorkbookRelations, kMostPartXml, relations, true))
    return fault;
  const SheetEntry* sheet = nullptr;
  for (const SheetEntry& s : sheets.sheets) {
    // Without a wanted name the first sheet is taken. Names must match exactly, case included.
    if (!wanted || s.name == *wanted) {
      sheet = &s;
      break;
    }
  }
  if (sheet == nullptr) {
    if (!wanted) return std::string("the workbook has no sheet");
    std::string names;
    for (const SheetEntry& s : sheets.sheets) names += (names.empty() ? "" : ", ") + s.name;
    return "no sheet \"" + *wanted + "\"; the sheets: " + names;
  }
  // Set as soon as the sheet is chosen, so the caller has the name even if a later step fails.
  name = sheet->name;
  std::string sheet_entry;
  for (const Relation& r : relations.relations) {
    if (r.id == sheet->relation) sheet_entry = Relations::EntryOf(r.target);
  }
  // Empty when no relation carries the sheet's id.
  if (sheet_entry.empty()) return "the sheet \"" + name + "\" is not in the workbook";

  SharedStrings strings;
  if (const Relation* r = relations.OfType("/sharedStrings")) {
    const std::string entry = Relations::EntryOf(r->target);
    // Has to come before the reading, so that the block is taken once at its full size.
    if (const ArchiveEntry* found = archive.Find(entry)) strings.Reserve(found->size);
    if (auto fault = ReadPart(archive, entry, kMostSheetXml, strings, false)) return fault;
  }
  // With no styles part the kinds stay empty and numeric cells are plain numbers, dates among
  // them.
  Styles styles;
  if (const Relation* r = relations.OfType("/styles")) {
    if (auto fault = ReadPart(archive, Relations::EntryOf(r->target), kMostPartXml, styles, false))
      return fault;
  }
  std::vector<SheetCell> pictures;
  if (auto fault = ReadPictures(archive, sheet_entry, pictures)) return fault;
  // Everything it refers to is complete by now and lives until the reading below returns.
  SheetCells cells(rows, strings, styles.kinds, pictures);
  return ReadPart(archive, sheet_entry, kMostSheetXml, cells, true);
}

}  // namespace vellicor

#include "banks/workbook_reader.h"

#include <algorithm>
#include <vector>

#include "banks/csv_reader.h"
#include "banks/ods_reader.h"
#include "banks/sheet_rows.h"
#include "banks/xlsx_reader.h"
#include "banks/zip_entries.h"

namespace vellicor {

namespace {

constexpr std::string_view kOleMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The stream that an encrypted Office file keeps its workbook in, as its directory names it.
constexpr std::string_view kEncryptedPackage =
    std::string_view("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

constexpr const char kSaveAs[] = "save it as .xlsx, .ods or CSV UTF-8";

// The sheet's name as a cell's place shows it, quoted where it holds more than letters.
std::string SheetPlace(const std::string& name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain) return name;
  std::string quoted = "'";
  for (const char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// What a cell of the bank's column holds that is no text, and what to do; none for text.
std::optional<std::string> KindProblem(CellKind kind, int column) {
  switch (kind) {
    case CellKind::kDate:
      return "holds a date: format the column as text";
    case CellKind::kTime:
      return "holds a time: format the column as text";
    case CellKind::kError:
      return "holds an error value: correct its formula or type the text";
    case CellKind::kImage: {
      const char* what = column == kQuestionColumn  ? "the question"
                         : column == kCorrectColumn ? "the correct answer"
                         : column == kCommentColumn ? "the comment"
                                                    : "the answer";
      return std::string("holds an image: give ") + what + " as text";
    }
    default:
      return std::nullopt;
  }
}

// The sheet's rows handed to the CSV reader as the fields of a CSV, each cell on lines of its
// own, so that each problem the reader tells at a line is told at its cell.
class SheetBank : public SheetRows, public BankHandler {
 public:
  SheetBank(WorkbookHandler& handler, const TypingRules& rules, bool shuffle)
      : handler_(handler), csv_(*this, rules, shuffle) {}
  std::string sheet;

  void Cell(int row, int column, CellKind kind, std::string& text) override {
    // The first cell past the bank's columns stands for all of them: the reader tells it as
    // a field past the header's.
    if (next_column_ > kMostBankColumns + 1) return;
    column = std::min(column, kMostBankColumns + 1);
    for (int c = next_column_; c < column; ++c) {
      empty_.clear();
      Hand(row, c, empty_);
    }
    // Only in a column the bank takes: a template's "Time limit" may well hold times.
    if (const std::optional<int> bank_column =
            csv_.ColumnOf(static_cast<std::size_t>(column - 1))) {
      if (const std::optional<std::string> problem = KindProblem(kind, *bank_column))
        handler_.Problem(Place(row, column), CellName(row, column) + " " + *problem);
    }
    Hand(row, column, text);
    next_column_ = column + 1;
  }

  void RowEnd(int) override {
    csv_.RowEnd();
    cells_.clear();
    next_column_ = 1;
  }
  void End() { csv_.EndOfRows(); }
  void Notice(const std::string& text) override { handler_.Notice(text); }

  void Question(const EntryBuffers& question) override { handler_.Question(question); }

  void Problem(int line, const std::string& message) override {
    const auto cell = std::find_if(cells_.rbegin(), cells_.rend(),
                                   [&](const CellLines& c) { return c.first <= line; });
    if (cell == cells_.rend()) return handler_.Problem(SheetPlace(sheet), message);
    // A place the typing names by the bank's line is named by the line of the cell.
    std::string text = message;
    const std::string at = " at line " + std::to_string(line) + ", column ";
    if (const std::size_t found = text.find(at); found != std::string::npos)
      text.replace(found, at.size(),
                   " at line " + std::to_string(line - cell->first + 1) + " of the cell, column ");
    handler_.Problem(Place(cell->row, cell->column), text);
  }

 private:
  struct CellLines {
    int first;
    int row;
    int column;
  };

  std::string Place(int row, int column) const {
    return SheetPlace(sheet) + "!" + CellName(row, column);
  }

  void Hand(int row, int column, std::string& text) {
    cells_.push_back({next_line_, row, column});
    const int line = next_line_;
    next_line_ += 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    csv_.Cell(text, line, 1);
  }

  WorkbookHandler& handler_;
  CsvBankReader csv_;
  std::vector<CellLines> cells_;  // of the row being read
  int next_line_ = 1;
  int next_column_ = 1;
  std::string empty_;
};

// Whether the bytes hold `mark` anywhere, read a piece at a time.
bool Holds(ArchiveBytes& bytes, std::string_view mark) {
  constexpr std::size_t kPiece = 1 << 16;
  std::string piece;
  for (std::uint64_t at = 0; at < bytes.size();) {
    // Each piece begins with the last bytes of the one before, so that no mark is cut.
    const std::size_t kept = piece.size() < mark.size() ? piece.size() : mark.size() - 1;
    piece.erase(0, piece.size() - kept);
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - at, kPiece));
    piece.resize(kept + part);
    if (!bytes.ReadAt(at, std::span(piece).subspan(kept))) return false;
    if (piece.find(mark) != std::string::npos) return true;
    at += part;
  }
  return false;
}

}  // namespace

bool LooksLikeContainer(std::string_view first_bytes) {
  return LooksLikeZip(first_bytes) || first_bytes.starts_with(kOleMark);
}

void WorkbookReader::Feed(std::string_view bytes) {
  if (refusal_) return;
  if (bytes_.size() + bytes.size() > kMostWorkbookBytes) {
    bytes_ = {};
    return TooLarge();
  }
  bytes_.append(bytes);
}

void WorkbookReader::TooLarge() {
  refusal_ = "the workbook is larger than " + std::to_string(kMostWorkbookBytes >> 20) + " MiB; " +
             kSaveAs;
}

void WorkbookReader::Finish() {
  if (refusal_) return;
  BytesInMemory bytes(bytes_);
  Read(bytes);
  bytes_ = {};
}

void WorkbookReader::Read(ArchiveBytes& bytes) {
  if (refusal_) return;
  if (bytes.size() > kMostWorkbookBytes) return TooLarge();
  std::string head(
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), kContainerMarkSize)), '\0');
  if (!bytes.ReadAt(0, head)) head.clear();
  if (head.starts_with(kOleMark)) {
    refusal_ = Holds(bytes, kEncryptedPackage)
                   ? std::string(
                         "an encrypted (password-protected) workbook, which cannot be "
                         "read: save it without a password, as .xlsx, .ods or CSV UTF-8")
                   : std::string(
                         "an Excel 97-2003 workbook (.xls) or another old binary Office "
                         "file, which is not read: ") +
                         kSaveAs;
    return;
  }
  if (!LooksLikeZip(head)) {
    refusal_ = std::string("no workbook (not a ZIP archive): give the .xlsx or .ods itself, or ") +
               kSaveAs;
    return;
  }
  std::string fault;
  const std::optional<ZipArchive> archive = ZipArchive::Open(bytes, fault);
  if (!archive) {
    refusal_ = fault + "; " + kSaveAs;
    return;
  }
  std::string mime;
  if (const ArchiveEntry* entry = archive->Find("mimetype"); entry && entry->size < 256)
    archive->Read(*entry, 256, [&](std::string_view piece) {
      mime.append(piece);
      return true;
    });
  const bool ods = mime == kOdsMimeType;
  const bool xlsx = IsXlsx(*archive);
  if (!ods && !xlsx) {
    if (archive->Find("Index/Document.iwa") != nullptr) {
      refusal_ = "a Numbers workbook, which is not read: export it as .xlsx or CSV UTF-8";
    } else if (archive->Find("xl/workbook.bin") != nullptr) {
      refusal_ = std::string("an Excel binary workbook (.xlsb), which is not read: ") + kSaveAs;
    } else {
      refusal_ =
          "a ZIP archive that holds no workbook: give the .xlsx or .ods itself, or save "
          "the sheet as CSV UTF-8";
    }
    return;
  }
  const bool encrypted =
      std::any_of(archive->entries().begin(), archive->entries().end(),
                  [](const ArchiveEntry& e) { return e.encrypted; }) ||
      [&] {
        const ArchiveEntry* manifest = archive->Find("META-INF/manifest.xml");
        std::string text;
        if (manifest == nullptr) return false;
        archive->Read(*manifest, std::uint64_t{1} << 20, [&](std::string_view piece) {
          text.append(piece);
          return true;
        });
        return text.find("encryption-data") != std::string::npos;
      }();
  if (encrypted) {
    refusal_ =
        "an encrypted (password-protected) workbook, which cannot be read: save it "
        "without a password, as .xlsx, .ods or CSV UTF-8";
    return;
  }
  SheetBank bank(handler_, rules_, shuffle_);
  std::string name;
  // The sheet's name is known before its first row: the readers tell it first.
  struct Named : SheetRows {
    SheetBank& bank;
    std::string& name;
    Named(SheetBank& b, std::string& n) : bank(b), name(n) {}
    void Cell(int row, int column, CellKind kind, std::string& text) override {
      bank.sheet = name;
      bank.Cell(row, column, kind, text);
    }
    void RowEnd(int row) override { bank.RowEnd(row); }
  } rows(bank, name);
  const std::optional<std::string> read_fault = ods ? ReadOdsSheet(*archive, sheet_, name, rows)
                                                    : ReadXlsxSheet(*archive, sheet_, name, rows);
  if (read_fault) {
    refusal_ = *read_fault;
  } else {
    bank.End();
  }
}

}  // namespace vellicor

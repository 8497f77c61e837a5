/*
 * Makes a question file out of a CSV or text bank. ImportCommand checks the arguments and the
 * target name, opens the bank, begins the new file and writes its title and author lines. ReadBank
 * then feeds the bank to the reader for its form, which hands questions and problems to a
 * BankWriter. Questions are written as they come, but the file is committed only when the whole
 * bank was read without a problem.
 */
#include <algorithm>
#include <string>

#include "commands/bank_text.h"
#include "commands/commands.h"
#include "commands/csv_bank.h"
#include "commands/folder_file.h"
#include "commands/new_file.h"
#include "commands/text_bank.h"
#include "console/ascii_case.h"
#include "console/formatted.h"
#include "qafile/file_name.h"
#include "qafile/format.h"

namespace vellicor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Writes each whole question into the new file and reports every problem with its bank line.
class BankWriter : public BankHandler {
 public:
  BankWriter(NewFile& file, std::FILE* err, const std::string& bank)
      : file_(file), err_(err), bank_(bank) {}
  void Question(const EntryBuffers& question) override {
    ++questions_;
    // A question is written even when a problem came before it; ImportCommand then does not commit
    // the file.
    ForEachRecordLine(question, [&](const std::string& line) {
      file_.Write(line);
      file_.Write(kLineEnd);
    });
  }
  void Problem(int line, const std::string& message) override {
    ++problems_;
    PrintProblem(err_, bank_, line, message);
  }
  int questions() const { return questions_; }
  int problems() const { return problems_; }

 private:
  NewFile& file_;
  std::FILE* err_;
  const std::string& bank_;
  int questions_ = 0;
  int problems_ = 0;
};

bool EndsWithCsv(const std::string& path) {
  // The size check keeps the start given to substr from wrapping round on a shorter path.
  return path.size() >= 4 && EqualsIgnoringCase(path.substr(path.size() - 4), ".csv");
}

// A title or author given on the command line, as its line of the file.
std::optional<std::string> HeaderText(const std::string& given, const char* what,
                                      std::string& bytes) {
  if (auto fault = AppendFileCharacters(given, bytes))
    return std::string("import: the ") + what + " holds a " + *fault;
  // Measured after the conversion, in the file's own characters: an é counts once, though it is
  // two bytes of UTF-8.
  if (bytes.size() > kTextLimit)
    return std::string("import: the ") + what + " is longer than 78 characters";
  return std::nullopt;
}

template <typename Reader>
std::optional<std::string> ReadBank(FileInput& input, Reader& reader) {
  bool first = true;
  for (std::string_view chunk;;) {
    if (auto error = input.Read(chunk)) return error;
    if (chunk.empty()) break;
    // Only the front of the first chunk is looked at. Left in, the mark would become part of the
    // bank's first field or line.
    if (first && chunk.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      chunk.remove_prefix(kByteOrderMark.size());
    first = false;
    reader.Feed(chunk);
  }
  reader.Finish();
  return std::nullopt;
}

}  // namespace

int ImportCommand(const Arguments& arguments, CommandContext& context) {
  const auto title = arguments.Value("--title");
  const auto author = arguments.Value("--author");
  if (arguments.operands.size() != 2 || !title || !author) {
    Complain(context, "import: BANK, --title, --author and NAME are needed; see 'vellicor --help'");
    return kCannotRun;
  }
  const std::string& bank = arguments.operands[0];
  const std::string& target = arguments.operands[1];
  // A given --from decides; otherwise .csv in any letter case means CSV, and every other ending
  // the text form.
  const std::string form = arguments.Value("--from").value_or(EndsWithCsv(bank) ? "csv" : "text");
  if (form != "csv" && form != "text") {
    Complain(context, "import: --from takes csv or text; see 'vellicor --help'");
    return kCannotRun;
  }
  std::string title_bytes, author_bytes;
  // The list is built in order before the loop starts, so both byte strings are filled by then,
  // and a complaint about the title comes first.
  for (auto complaint :
       {HeaderText(*title, "title", title_bytes), HeaderText(*author, "author", author_bytes)}) {
    if (complaint) {
      Complain(context, *complaint);
      return kCannotRun;
    }
  }
  OpenedFolderFile out_folder = OpenFolderFile(target);
  if (!out_folder.file) {
    Complain(context, target + ": " + out_folder.error);
    return kCannotRun;
  }
  const std::optional<std::string> name = QaFileNameOf(out_folder.file->name);
  if (!name) {
    Complain(context, "import: '" + out_folder.file->name +
                          "' is no name for a question file: 1 to 8 letters or digits");
    return kCannotRun;
  }
  FileSystem& folder = *out_folder.file->folder;
  const bool force = arguments.Has("--force");
  // Asked before the bank is opened, so a name already taken is refused without reading anything.
  if (!force && folder.StatRegular(*name) >= 0) {
    Complain(context, "import: " + *name + " exists; --force replaces it");
    return kProblemFound;
  }

  NamedFileInput named;
  if (auto error = named.Open(bank)) {
    Complain(context, *error);
    return kCannotRun;
  }
  FileInput& input = named.input();
  NewFile file(folder, *name);
  // The bank is open by now, so a wrong bank path ends the command before a new file is begun.
  if (auto error = file.Create()) {
    Complain(context, *name + ": " + *error);
    return kProblemFound;
  }
  file.Write(TitleLine(title_bytes));
  file.Write(kLineEnd);
  file.Write(AuthorLine(author_bytes));
  file.Write(kLineEnd);

  BankWriter writer(file, context.err, bank);
  std::optional<std::string> read_error;
  if (form == "csv") {
    CsvBankReader reader(writer);
    read_error = ReadBank(input, reader);
  } else {
    TextBankReader reader(writer);
    read_error = ReadBank(input, reader);
  }
  // Leaving without Commit, here and after problems, is what keeps a partly read or faulty bank
  // from becoming the question file.
  if (read_error) {
    Complain(context, bank + ": " + *read_error);
    return kCannotRun;
  }
  if (writer.problems() > 0) {
    Complain(context, "import: " + *name + " not written: " + std::to_string(writer.problems()) +
                          (writer.problems() == 1 ? " problem" : " problems") + " in " + bank);
    return kProblemFound;
  }
  if (auto error = file.Commit(force)) {
    Complain(context, *name + ": " + *error);
    return kProblemFound;
  }
  PrintTo(context.out, "%s: %d %s\n", name->c_str(), writer.questions(),
          writer.questions() == 1 ? "question" : "questions");
  return kCommandDone;
}

}  // namespace vellicor

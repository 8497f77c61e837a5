/*
 * Fits the concrete readers and writers of the bank forms to the BankReader and BankFormWriter
 * interfaces and ties them together in the table kForms. A caller picks a row by name or by the
 * bank's ending, then calls the function pointer in it to make a reader or writer of its own. The
 * wrappers mostly pass calls straight on, and the listing functions walk the same table, so a row
 * added there shows up in the lookups and lists as well.
 */
#include "banks/forms.h"

#include <type_traits>

#include "banks/any_json_reader.h"
#include "banks/csv_reader.h"
#include "banks/csv_writer.h"
#include "banks/gift_reader.h"
#include "banks/gift_writer.h"
#include "banks/json_reader.h"
#include "banks/json_writer.h"
#include "banks/moodle_reader.h"
#include "banks/moodle_writer.h"
#include "banks/opentdb_reader.h"
#include "banks/text_reader.h"
#include "banks/text_writer.h"
#include "console/ascii_case.h"

namespace vellicor {

// The text and GIFT writers keep this empty start, so `mark` has no effect on them.
void BankFormWriter::AppendStart(bool, std::string&) {}
void BankFormWriter::AppendEnd(std::string&) {}
std::string BankFormWriter::LeftOut() const { return {}; }

namespace {

// Holds the concrete reader by value. It need not derive from BankReader, only offer Feed, Finish
// and a constructor that takes the handler and the rules first.
template <typename Reader>
class Reading : public BankReader {
 public:
  template <typename... Options>
  explicit Reading(BankHandler& handler, const TypingRules& rules, Options... options)
      : reader_(handler, rules, options...) {}
  void Feed(std::string_view utf8) override { reader_.Feed(utf8); }
  void Finish() override { reader_.Finish(); }
  // The call sits in `if constexpr` because it must not be compiled for a reader without this
  // method. A further reader that counts left-out feedback has to be named here, or its count is
  // told as 0.
  int left_out_feedback() const override {
    if constexpr (std::is_same_v<Reader, GiftBankReader> ||
                  std::is_same_v<Reader, MoodleBankReader>)
      return reader_.left_out_feedback();
    return 0;
  }
  std::optional<std::string> refusal() const override {
    if constexpr (std::is_same_v<Reader, MoodleBankReader>) return reader_.refusal();
    return std::nullopt;
  }

 private:
  Reader reader_;
};

// Has the signature of BankForm::reader, so that its instances can stand in the table. Of the
// options only `shuffle` reaches the reader.
template <typename Reader>
std::unique_ptr<BankReader> Shuffling(BankHandler& handler, const TypingRules& rules,
                                      const ReaderOptions& options) {
  return std::make_unique<Reading<Reader>>(handler, rules, options.shuffle);
}

std::unique_ptr<BankReader> JsonReading(BankHandler& handler, const TypingRules& rules,
                                        const ReaderOptions& options) {
  // Named, the form for scripts; told by the ending, whichever form the bank holds.
  if (options.named) return Shuffling<JsonBankReader>(handler, rules, options);
  return Shuffling<AnyJsonBankReader>(handler, rules, options);
}

// The options are not passed on, so asking for a shuffle changes nothing for this form.
std::unique_ptr<BankReader> OpenTdbReading(BankHandler& handler, const TypingRules& rules,
                                           const ReaderOptions&) {
  return std::make_unique<Reading<OpenTdbBankReader>>(handler, rules);
}

// Of the writers here, this is the one that makes use of `mark`, in step with `takes_mark` in its
// row of the table.
class CsvWriting : public BankFormWriter {
 public:
  void AppendStart(bool mark, std::string& out) override { writer_.AppendHeader(mark, out); }
  void AppendQuestion(const EntryBuffers& question, int, BankProblems&, std::string& out) override {
    writer_.AppendQuestion(question, out);
  }

 private:
  CsvBankWriter writer_;
};

class TextWriting : public BankFormWriter {
 public:
  void AppendQuestion(const EntryBuffers& question, int first_line, BankProblems& problems,
                      std::string& out) override {
    writer_.AppendQuestion(question, first_line, problems, out);
  }
  // The count grows as questions are written, so the answer is complete only after the last one.
  std::string LeftOut() const override {
    if (writer_.comments_left_out() == 0) return {};
    return "the text form has no comments: " + std::to_string(writer_.comments_left_out()) +
           " left out";
  }

 private:
  TextBankWriter writer_;
};

class GiftWriting : public BankFormWriter {
 public:
  void AppendQuestion(const EntryBuffers& question, int first_line, BankProblems& problems,
                      std::string& out) override {
    // The fault comes back without a line of its own, so it is reported at the question's first
    // line.
    if (auto fault = AppendGiftQuestion(question, out)) problems.Problem(first_line, *fault);
  }
};

class JsonWriting : public BankFormWriter {
 public:
  void AppendStart(bool, std::string& out) override { out += kJsonBankStart; }
  void AppendQuestion(const EntryBuffers& question, int, BankProblems&, std::string& out) override {
    // The second argument is true for the first question alone. The count is never reset, so one
    // writer serves one file.
    AppendJsonQuestion(question, questions_++ == 0, out);
  }
  void AppendEnd(std::string& out) override { out += kJsonBankEnd; }

 private:
  int questions_ = 0;
};

class MoodleWriting : public BankFormWriter {
 public:
  void AppendStart(bool, std::string& out) override { out += kMoodleStart; }
  void AppendQuestion(const EntryBuffers& question, int first_line, BankProblems& problems,
                      std::string& out) override {
    if (auto fault = AppendMoodleQuestion(question, out)) problems.Problem(first_line, *fault);
  }
  void AppendEnd(std::string& out) override { out += kMoodleEnd; }
};

template <typename Writing>
std::unique_ptr<BankFormWriter> Writer() {
  return std::make_unique<Writing>();
}

// The order of the rows is the order of the names in the lists. The workbook rows have a null
// reader as well as a null writer, so a caller must look before calling either pointer.
const BankForm kForms[] = {
    {"csv", ".csv", Shuffling<CsvBankReader>, Writer<CsvWriting>, true, true},
    {"text", ".txt", Shuffling<TextBankReader>, Writer<TextWriting>, false, true},
    {"gift", ".gift", Shuffling<GiftBankReader>, Writer<GiftWriting>},
    {"json", ".json", JsonReading, Writer<JsonWriting>},
    {"opentdb", "", OpenTdbReading, nullptr},
    {"xlsx", ".xlsx", nullptr, nullptr, false, false, true},
    {"ods", ".ods", nullptr, nullptr, false, false, true},
    {"moodle", ".xml", Shuffling<MoodleBankReader>, Writer<MoodleWriting>},
};

// The names joined as a sentence: "a, b or c".
template <typename Keep>
std::string Listed(Keep keep) {
  // The latest name is held back until another follows, so that the final one can be joined with
  // "or": csv, text and gift leave "csv, text" in `names` and "gift" in `last`. A single name
  // comes back alone.
  std::string names, last;
  for (const BankForm& form : kForms) {
    if (!keep(form)) continue;
    if (!last.empty()) names += (names.empty() ? "" : ", ") + last;
    last = form.name;
  }
  return names.empty() ? last : names + " or " + last;
}

}  // namespace

std::span<const BankForm> BankForms() { return kForms; }

const BankForm* FormNamed(std::string_view name) {
  for (const BankForm& form : kForms) {
    if (EqualsIgnoringCase(form.name, name)) return &form;
  }
  return nullptr;
}

const BankForm& FormByEnding(std::string_view bank) {
  for (const BankForm& form : kForms) {
    // An empty ending would match any bank's name, so forms without one are passed over here.
    if (!form.ending.empty() && EndsWithIgnoringCase(bank, form.ending)) return form;
  }
  // The result is dereferenced unchecked, so the table must keep a form named "text".
  return *FormNamed("text");
}

std::string FormNamesRead() {
  // Takes in the workbook forms too, although their reader in the table is null.
  return Listed([](const BankForm&) { return true; });
}

std::string FormNamesWritten() {
  return Listed([](const BankForm& form) { return form.writer != nullptr; });
}

}  // namespace vellicor

#pragma once

// The one table of the bank forms: each form's name (as --from and --to take it), the ending
// of a bank's name that picks it, its reader and its writer. Every list of the forms that the
// command line, its help and the completion give is this table.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "banks/question_typing.h"
#include "qafile/entry_buffers.h"

namespace vellicor {

// A reader of any form: it is given the bank's text in UTF-8, piece by piece, and hands each
// question and problem to its `BankHandler`.
class BankReader {
 public:
  virtual ~BankReader() = default;
  virtual void Feed(std::string_view utf8) = 0;
  virtual void Finish() = 0;
  // The wrong answers' feedback that the bank had and a question file cannot hold.
  virtual int left_out_feedback() const { return 0; }
  // Why the bank was not read at all, being of another kind than the form's: one line.
  virtual std::optional<std::string> refusal() const { return std::nullopt; }
};

struct ReaderOptions {
  bool shuffle = false;
  // The form was named by --from rather than told by the bank's ending.
  bool named = false;
};

// A writer of any form: the file's questions in turn, each appended to `out`.
class BankFormWriter {
 public:
  virtual ~BankFormWriter() = default;
  // What comes before the first question; `mark`: the UTF-8 byte-order mark first.
  virtual void AppendStart(bool mark, std::string& out);
  // A question that the form cannot hold is a problem at its line of the file, counted from
  // `first_line`.
  virtual void AppendQuestion(const EntryBuffers& question, int first_line, BankProblems& problems,
                              std::string& out) = 0;
  virtual void AppendEnd(std::string& out);
  // What the form left out of a whole file, told once it is written; empty for nothing.
  virtual std::string LeftOut() const;
};

struct BankForm {
  std::string_view name;
  // What a bank's name ends in, ignoring case, for this form to read it; none for a form
  // named by --from alone.
  std::string_view ending;
  std::unique_ptr<BankReader> (*reader)(BankHandler& handler, const TypingRules& rules,
                                        const ReaderOptions& options);
  // None for a form that is only read.
  std::unique_ptr<BankFormWriter> (*writer)();
  // Whether the writer may put a byte-order mark first.
  bool takes_mark = false;
  // Whether a bank of the form is saved from a spreadsheet, whose own encodings the advice
  // for bytes that are not UTF-8 names.
  bool from_spreadsheets = false;
  // A workbook: its bytes are no text, and its reader (none here) takes them whole.
  bool workbook = false;
};

std::span<const BankForm> BankForms();

// The form of that name in any case, as a header row's names are taken; or none.
const BankForm* FormNamed(std::string_view name);
// The form whose ending the bank's name has; the text form for any other.
const BankForm& FormByEnding(std::string_view bank);
// The names of the forms read (or written) as a list: "csv, text, gift or json".
std::string FormNamesRead();
std::string FormNamesWritten();

}  // namespace vellicor

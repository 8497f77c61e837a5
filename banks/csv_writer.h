#pragma once

// The question file written as a CSV bank, as spreadsheets open it: a header row naming every
// column in the order csv_reader.h gives, then one row a question. Read back it gives the
// same file.

#include <string>

#include "qafile/entry_buffers.h"

namespace vellicor {

class CsvBankWriter {
 public:
  // Appends the header row, after the UTF-8 byte-order mark when `mark`.
  void AppendHeader(bool mark, std::string& out) const;
  // Appends the question's row.
  void AppendQuestion(const EntryBuffers& question, std::string& out);

 private:
  // Appends the field, quoted when it holds what would end it, and its separator.
  void AppendField(std::string& out);

  std::string field_;
};

}  // namespace vellicor

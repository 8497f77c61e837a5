#pragma once

// A bank kept as a workbook (.xlsx or .ods): the archive read where its bytes lie (its
// directory is at its end), its kind told by what it holds, the chosen sheet's rows taken as the
// CSV reader takes a CSV's rows, and every problem named by its sheet and cell. What is no workbook
// that can be read (an old binary .xls, an encrypted workbook, a Numbers file, a ZIP that holds no
// workbook) is refused with one line that says what it is and what to do.

#include <optional>
#include <string>
#include <string_view>

#include "banks/archive_bytes.h"
#include "banks/question_typing.h"

namespace vellicor {

// The most bytes of a workbook gathered or read.
inline constexpr std::size_t kMostWorkbookBytes = std::size_t{256} << 20;

// Whether a bank's first bytes are an archive's or an old binary Office file's, which no bank
// of text begins with; eight bytes tell.
inline constexpr std::size_t kContainerMarkSize = 8;
bool LooksLikeContainer(std::string_view first_bytes);

class WorkbookHandler {
 public:
  virtual ~WorkbookHandler() = default;
  virtual void Question(const EntryBuffers& question) = 0;
  // At "Sheet!C7", or at the sheet alone.
  virtual void Problem(const std::string& place, const std::string& message) = 0;
  // What was left out as it should be, told once.
  virtual void Notice(const std::string&) {}
};

class WorkbookReader {
 public:
  // `sheet`: the sheet's name, or the first sheet for none.
  WorkbookReader(WorkbookHandler& handler, const TypingRules& rules, bool shuffle,
                 std::optional<std::string> sheet)
      : handler_(handler), rules_(rules), shuffle_(shuffle), sheet_(std::move(sheet)) {}
  // The workbook's bytes as they come, gathered (up to kMostWorkbookBytes), and read at the
  // end; where they can be read where they lie, Read alone serves, in the memory of its pieces.
  void Feed(std::string_view bytes);
  void Finish();
  void Read(ArchiveBytes& bytes);
  // Why the bank was not read, where it could not be: one line.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  void TooLarge();
  WorkbookHandler& handler_;
  TypingRules rules_;
  bool shuffle_;
  std::optional<std::string> sheet_;
  std::string bytes_;
  std::optional<std::string> refusal_;
};

}  // namespace vellicor

#pragma once

// The problems of one file or bank, each as FILE:LINE: message, the form editors jump to.
// Only the first hundred are shown, so that no file, however broken, makes the report grow
// with it; one more line says how many followed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_line.h"

namespace vellicor {

inline constexpr int kMaxShownProblems = 100;

class ProblemReport {
 public:
  // How the file's own bytes in a message are meant: a bank's as UTF-8, a question file's
  // in the PC character set.
  enum class Bytes { kUtf8, kQuestionFile };
  // Written to standard output, checked, when `sink` is the context's; else to standard
  // error.
  ProblemReport(CommandContext& context, TextSink& sink, std::string_view file, Bytes bytes);
  ProblemReport(const ProblemReport&) = delete;
  ProblemReport& operator=(const ProblemReport&) = delete;

  void Problem(int line, std::string_view message);
  // At a place that is no line, as a workbook's "Sheet!C7".
  void ProblemAt(std::string_view place, std::string_view message);
  // The line of the problems not shown, once they are all in.
  void Finish();
  long long count() const { return count_; }

 private:
  void Line(const std::string& text);

  CommandContext& context_;
  TextSink& sink_;
  std::string file_;  // as shown
  Bytes bytes_;
  long long count_ = 0;
};

class FileInput;

// A question file read through for its problems alone, each told in a report on `sink`.
struct QaFileCheck {
  // Why it could not be read on.
  std::optional<std::string> error;
  bool found_problem = false;
};
// `also`, where given, is handed each piece as it is read: convert copies the very bytes it
// checked.
QaFileCheck CheckQaFile(FileInput& input, CommandContext& context, TextSink& sink,
                        const std::string& path,
                        const std::function<void(std::string_view)>& also = {});

}  // namespace vellicor

#include "commands/problem_report.h"

#include "banks/shown_text.h"
#include "commands/command_output.h"

namespace vellicor {

ProblemReport::ProblemReport(CommandContext& context, std::FILE* stream, std::string_view file,
                             Bytes bytes)
    : context_(context), stream_(stream), file_(ShownUtf8(file)), bytes_(bytes) {}

void ProblemReport::Problem(int line, std::string_view message) {
  if (++count_ > kMaxShownProblems) return;
  Line(file_ + ":" + std::to_string(line) + ": " +
       (bytes_ == Bytes::kUtf8 ? ShownUtf8(message) : ShownFileBytes(message)) + "\n");
}

void ProblemReport::Finish() {
  const long long more = count_ - kMaxShownProblems;
  if (more <= 0) return;
  Line(file_ + ": " + std::to_string(more) + (more == 1 ? " more problem" : " more problems") +
       " not shown\n");
}

void ProblemReport::Line(const std::string& text) {
  if (stream_ == context_.out) {
    WriteOut(context_, text);
  } else {
    std::fputs(text.c_str(), stream_);
  }
}

}  // namespace vellicor

/*
 * Reports a file's problems as lines of file, place and message up to a limit, then one line
 * counting the rest. CheckQaFile passes the input's bytes through AlsoHanded to the reader, whose
 * problems come back through ReportedProblems to the report and its sink.
 */
#include "commands/problem_report.h"

#include "banks/shown_text.h"
#include "commands/command_output.h"
#include "commands/folder_file.h"
#include "qafile/reader.h"

namespace vellicor {

ProblemReport::ProblemReport(CommandContext& context, TextSink& sink, std::string_view file,
                             Bytes bytes)
    : context_(context), sink_(sink), file_(ShownUtf8(file)), bytes_(bytes) {}

void ProblemReport::Problem(int line, std::string_view message) {
  // Problems past the limit are still counted, as Finish takes the number left unshown from this
  // count, which ProblemAt shares.
  if (++count_ > kMaxShownProblems) return;
  Line(file_ + ":" + std::to_string(line) + ": " +
       (bytes_ == Bytes::kUtf8 ? ShownUtf8(message) : ShownFileBytes(message)) + "\n");
}

void ProblemReport::ProblemAt(std::string_view place, std::string_view message) {
  if (++count_ > kMaxShownProblems) return;
  Line(file_ + ": " + ShownUtf8(place) + ": " +
       (bytes_ == Bytes::kUtf8 ? ShownUtf8(message) : ShownFileBytes(message)) + "\n");
}

void ProblemReport::Finish() {
  // Zero or less when all were shown; one past the limit gives "1 more problem not shown".
  const long long more = count_ - kMaxShownProblems;
  if (more <= 0) return;
  Line(file_ + ": " + std::to_string(more) + (more == 1 ? " more problem" : " more problems") +
       " not shown\n");
}

void ProblemReport::Line(const std::string& text) {
  // The context's own output is known by its address and goes through WriteOut; another sink is
  // written directly.
  if (&sink_ == &context_.out) {
    WriteOut(context_, text);
  } else {
    sink_.Write(text);
  }
}

namespace {

class ReportedProblems : public QaFileReader::Handler {
 public:
  explicit ReportedProblems(ProblemReport& report) : report_(report) {}
  void Record(const EntryBuffers&, int) override {}
  void Problem(const FileProblem& problem) override {
    report_.Problem(problem.line, problem.message);
  }

 private:
  ProblemReport& report_;
};

// The reader, and `also` where given, fed the same pieces.
struct AlsoHanded {
  QaFileReader& reader;
  const std::function<void(std::string_view)>& also;
  void Feed(std::string_view bytes) {
    reader.Feed(bytes);
    // An empty function is skipped; otherwise it gets each piece after the reader.
    if (also) also(bytes);
  }
  void Finish() { reader.Finish(); }
};

}  // namespace

QaFileCheck CheckQaFile(FileInput& input, CommandContext& context, TextSink& sink,
                        const std::string& path,
                        const std::function<void(std::string_view)>& also) {
  ProblemReport report(context, sink, path, ProblemReport::Bytes::kQuestionFile);
  ReportedProblems problems(report);
  QaFileReader reader(problems);
  AlsoHanded both{reader, also};
  QaFileCheck check;
  check.error = ReadThrough(input, both);
  // Comes even after a read error, so problems left unshown before it are still counted out.
  report.Finish();
  check.found_problem = reader.FoundProblem();
  return check;
}

}  // namespace vellicor

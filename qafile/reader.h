#pragma once

// Reads a question-and-answer file back in one pass: its bytes are fed as they come, and
// each whole question record and each problem are handed on as soon as they are known. It
// keeps one record and the first bytes of one line, whatever the size of the file.

#include <cstddef>
#include <string>
#include <string_view>

#include "qafile/entry_buffers.h"

namespace vellicor {

// Something in the file that the screens would never have written, at its line.
struct FileProblem {
  int line = 0;
  std::string message;
};

class QaFileReader {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    // A record of the file without a problem, its lines as the writer forms them (slot 1 of
    // the question lines is "q>" alone when it has none). `first_line` is its first line.
    virtual void Record(const EntryBuffers& record, int first_line) = 0;
    virtual void Problem(const FileProblem& problem) = 0;
  };

  explicit QaFileReader(Handler& handler);

  void Feed(std::string_view bytes);
  // The end of the file: the last line and the last record are taken as they are.
  void Finish();

  // Whether any problem was handed on so far.
  bool FoundProblem() const { return found_problem_; }

 private:
  enum class Part { kTitle, kAuthor, kBeforeRecords, kQuestion, kAnswers, kCorrect, kComment };
  enum class Ending { kCrLf, kLfAlone, kNone };

  void EndLine(Ending ending);
  void TakeLine(std::string_view line, std::size_t length);
  void Header(std::string_view line, std::size_t length);
  void BeforeRecords(std::string_view line);
  void Question(std::string_view line, std::size_t length);
  void Answers(std::string_view line, std::size_t length);
  void CorrectAnswer(std::string_view line, std::size_t length);
  void Comment(std::string_view line, std::size_t length);
  // A "q>" or "1>" line, which begins the next record wherever a record may begin.
  bool BeginsRecord(std::string_view line) const;
  void StartRecord(std::string_view line, std::size_t length);
  void FinishRecord();
  void CheckLength(std::size_t text_length, std::size_t limit, std::string_view what);
  void Report(int line, std::string message);

  Handler& handler_;
  bool found_problem_ = false;

  // The line being read: its first bytes, its whole length, where it stands.
  std::string line_;
  std::size_t length_ = 0;
  int line_number_ = 1;
  bool carriage_return_ = false;  // the last byte so far was a CR, perhaps of a CR LF
  bool bad_byte_ = false;         // reported for this line already
  bool line_faulty_ = false;      // a problem was reported at this line
  int end_mark_line_ = 0;         // the line of an end-of-file mark with nothing after it yet

  Part part_ = Part::kTitle;
  EntryBuffers record_;
  int record_line_ = 0;
  bool record_faulty_ = false;
  int count_ = 0;  // question lines, answers or comment lines so far, by the part
};

}  // namespace vellicor

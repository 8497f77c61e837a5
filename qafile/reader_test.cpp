#include "qafile/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qafile/format.h"
#include "testing/worked_example.h"

namespace vellicor {
namespace {

// What the reader handed on, as text: each record's lines and each problem.
class Transcript : public QaFileReader::Handler {
 public:
  void Record(const EntryBuffers& record, int first_line) override {
    text += "record at " + std::to_string(first_line) + ":";
    for (const std::string& line : RecordLines(record)) text += " [" + line + "]";
    text += "\n";
  }
  void Problem(const FileProblem& problem) override {
    text += std::to_string(problem.line) + ": " + problem.message + "\n";
  }
  std::string text;
};

std::string Read(const std::string& bytes, std::size_t chunk) {
  Transcript transcript;
  QaFileReader reader(transcript);
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    reader.Feed(std::string_view(bytes).substr(at, chunk));
  reader.Finish();
  return transcript.text;
}

TEST(QaFileReaderTest, TheWorkedExampleGivesBackTheRecordsTheWriterFormed) {
  EXPECT_EQ(Read(testing::kWorkedExampleFile, 1 << 16),
            "record at 3: [q>Which city is the capital] [of Australia?] [1>Sydney] [2>Canberra] "
            "[3>Melbourne] [a>2] [c>Sydney and Melbourne are larger,] [but neither is the "
            "capital.]\n"
            "record at 11: [q>How many legs has a spider?] [1>six] [2>eight] [a>2] [c>]\n");
}

// A file is read the same however its bytes are cut into the pieces fed, also where a CR LF,
// a long line or an end-of-file mark is cut in two.
TEST(QaFileReaderTest, TheSameWhereverTheBytesAreCut) {
  const std::string& example = testing::kWorkedExampleFile;
  const std::string kFiles[] = {
      example,
      example + "\x1a",
      example.substr(0, 40) + "\x1a" + example.substr(40),
      "t>T\r\nb>A\r\nq>" + std::string(100, 'x') + "\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n",
      "t>T\nb>A\r\nq>Q\r1>a\r\n2>\x1b\r\na>7\r\nc>",
      "",
  };
  for (const std::string& bytes : kFiles) {
    SCOPED_TRACE(bytes.substr(0, 20));
    const std::string whole = Read(bytes, bytes.size() + 1);
    for (std::size_t chunk = 1; chunk <= 7; ++chunk) EXPECT_EQ(Read(bytes, chunk), whole) << chunk;
  }
}

}  // namespace
}  // namespace vellicor

/*
 * Runs the question-file checker over small files built from one header and one record, expecting
 * an empty string for a whole file and a problem text for a broken one.
 */
#include "testing/qa_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor::testing {
namespace {

TEST(QaFileCheckTest, TellsWholeFilesFromBrokenOnes) {
  const std::string header = "t>Title\r\nb>Author\r\n";
  // Question and comment each go on over a second line that has no prefix of its own.
  const std::string record = "q>Q\r\nmore\r\n1>a\r\n2>b\r\na>2\r\nc>note\r\nmore\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  // A final q>x with no answers passes because it can be read as one more line of the open
  // comment. The 81 characters include the prefix: 2 for q> plus 79 x, without the line end.
  const Case kCases[] = {
      {"header alone", header, true},
      {"header and two records", header + record + record, true},
      {"record without question lines or comment", header + "1>a\r\n2>b\r\na>1\r\nc>\r\n", true},
      {"comment line that reads like a question", header + record + "q>x\r\n", true},
      {"nine answers",
       header + "1>a\r\n2>b\r\n3>c\r\n4>d\r\n5>e\r\n6>f\r\n7>g\r\n8>h\r\n9>\r\na>:\r\nc>\r\n",
       true},
      {"empty", "", false},
      {"author line missing", "t>Title\r\n", false},
      {"header lines swapped", "b>Author\r\nt>Title\r\n", false},
      {"cut in the middle of a line", header + "q>Q\r\n1>a", false},
      {"cut after the answers", header + "q>Q\r\n1>a\r\n2>b\r\n", false},
      {"cut before the comment line", header + "q>Q\r\n1>a\r\n2>b\r\na>1\r\n", false},
      {"one answer", header + "q>Q\r\n1>a\r\na>1\r\nc>\r\n", false},
      {"answers out of order", header + "1>a\r\n3>b\r\na>1\r\nc>\r\n", false},
      {"correct-answer line of two characters", header + "1>a\r\n2>b\r\na>12\r\nc>\r\n", false},
      {"bare line feed", header + "1>a\n2>b\r\na>1\r\nc>\r\n", false},
      {"line of 81 characters",
       header + "q>" + std::string(79, 'x') + "\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n", false},
      {"ten question lines",
       header + "q>1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n1>a\r\n2>b\r\na>1\r\nc>\r\n",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Only emptiness is compared, so the checker's wording can change freely; the text is printed
    // on a mismatch.
    EXPECT_EQ(QaFileProblem(c.bytes).empty(), c.whole) << QaFileProblem(c.bytes);
  }
}

}  // namespace
}  // namespace vellicor::testing

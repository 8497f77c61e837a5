// Where the program expands wildcards itself (Windows), only the operands that name files
// there are expanded, each in place, and a pattern that matches nothing is that operand's
// problem alone. Run in this process with a stand-in for the system's matching.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "console/text_sink.h"
#include "testing/session.h"
#include "testing/temp_dir.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

// The bytes a stream got, read back from its start.
std::string Written(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string bytes;
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) bytes.append(chunk, n);
  return bytes;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::vector<std::string> asked;  // the patterns the matching was asked about
};

Outcome RunExpanding(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::vector<std::string>>& matches) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome outcome{};
  StreamSink out_sink(out);
  StreamSink err_sink(err);
  CommandContext context{out_sink, err_sink, [&](const std::string& pattern) {
                           outcome.asked.push_back(pattern);
                           const auto found = matches.find(pattern);
                           return found == matches.end() ? std::vector<std::string>{}
                                                         : found->second;
                         }};
  outcome.status = RunCommandLine(arguments, context);
  outcome.out = Written(out);
  outcome.err = Written(err);
  std::fclose(out);
  std::fclose(err);
  return outcome;
}

TEST(WildcardOperandsTest, FileOperandsAreExpandedInPlaceAndNothingElse) {
  TempDir dir;
  dir.Write("A.TTF", kWorkedExampleFile);
  dir.Write("B.TTF", "t>T\r\nb>A\r\nq>Q\r\n1>a\r\n2>b\r\na>3\r\nc>\r\n");
  dir.Write("C.TTF", kWorkedExampleFile);
  const std::string pattern = dir.PathOf("?.TTF");

  // The faulty B.TTF is checked: the pattern stood for it.
  const Outcome checked = RunExpanding({"check", dir.PathOf("C.TTF"), pattern},
                                       {{pattern, {dir.PathOf("A.TTF"), dir.PathOf("B.TTF")}}});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            dir.PathOf("B.TTF") + ":6: correct answer 3 names no answer: the record has 2\n");
  EXPECT_EQ(checked.asked, std::vector<std::string>{pattern});

  // Not a title, an author or the name an import makes: that name is judged as typed.
  const Outcome imported = RunExpanding({"import", dir.PathOf("none?.csv"), "--title", "Why?",
                                         "--author", "*", "--force", dir.PathOf("NEW?")},
                                        {});
  EXPECT_EQ(imported.asked, std::vector<std::string>{dir.PathOf("none?.csv")});
  EXPECT_EQ(imported.status, 2);
  EXPECT_EQ(imported.err,
            "vellicor: import: 'NEW?' is no name for a question file: 1 to 8 letters or digits\n");
}

// Each operand stands alone: a pattern that matches nothing is reported as a file that is
// not there, and the files named beside it are taken all the same.
TEST(WildcardOperandsTest, APatternThatMatchesNothingIsAFileThatIsNotThere) {
  TempDir dir;
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
  dir.Write("A.TTF", kWorkedExampleFile);
  dir.Write("C.TTF", kWorkedExampleFile);
  const std::string a = dir.PathOf("A.TTF");
  const std::string c = dir.PathOf("C.TTF");
  // Text that no question file's name may hold: the pattern is not judged as a name.
  const std::string none = dir.PathOf("*.XYZ");

  const Outcome converted = RunExpanding({"convert", a, none, c}, {});
  EXPECT_EQ(converted.status, 2);
  EXPECT_EQ(converted.out, a + ": converted to A.TRV\n" + none +
                               ": not converted: File not found\n" + c + ": converted to C.TRV\n");
  EXPECT_EQ(converted.err, "");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"A.TRV", "A.TTF", "C.TRV", "C.TTF", "quorbelt.dat"}));

  const Outcome checked = RunExpanding({"check", a, none, c}, {});
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.out, "");
  EXPECT_EQ(checked.err, "vellicor: " + none + ": File not found\n");
}

}  // namespace
}  // namespace vellicor::testing

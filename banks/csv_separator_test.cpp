#include "banks/csv_separator.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// A stand-in for the header's names: a few, with blanks around them.
bool Known(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  for (const std::string_view known :
       {"question", "answer 1", "answer 2", "correct", "a;b", "a,b,c"}) {
    if (name == known) return true;
  }
  return false;
}

TEST(CsvSeparatorTest, TheHeaderRowDecides) {
  struct Case {
    std::string line;
    char separator;
    bool sep_line;
  };
  const Case kCases[] = {
      {"question,answer 1,answer 2,correct", ',', false},
      {"question;answer 1;answer 2;correct", ';', false},
      {"question\tanswer 1\tanswer 2\tcorrect", '\t', false},
      {"\"question\";\"answer 1\";\"answer 2\";\"correct\"", ';', false},
      // The names split by the one that makes them all names, however often another stands.
      {"question\tanswer 1\t\"a;b\"\tcorrect", '\t', false},
      {"question , answer 1 ,\"a;b\", correct", ',', false},
      {"question;a,b,c;answer 1", ';', false},
      {"\"a;b\";answer 1;\"correct\"", ';', false},
      // No split gives names: the most frequent outside quotes, a comma on a tie or none.
      {"Frage;Antwort 1;Antwort 2,x", ';', false},
      {"one\ttwo\tthree;four", '\t', false},
      {"\"a,b,c,d\";x;y", ';', false},
      {"a;b,c", ',', false},
      {"question", ',', false},
      {"", ',', false},
      {"sep=;", ';', true},
      {"SEP=\t", '\t', true},
      {"\"sep=,\"", ',', true},
      {"sep=", ',', false},
      {"sep=;;", ';', false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::optional<CsvSeparator> found = SeparatorOf(c.line, Known);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->separator, c.separator);
    EXPECT_EQ(found->sep_line, c.sep_line);
  }
}

TEST(CsvSeparatorTest, ASepLineNamingAnotherSeparatorIsAProblem) {
  EXPECT_EQ(SeparatorOf("sep=|", Known), std::nullopt);
  EXPECT_EQ(SeparatorLineProblem("sep=|"),
            "the first line \"sep=|\" names a separator that is not taken: a comma, a semicolon "
            "or a tab");
}

}  // namespace
}  // namespace vellicor

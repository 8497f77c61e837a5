/*
 * Feeds small CSV banks to the reader and compares all that reaches its handler, written out as
 * one string, with the expected transcript. Each case is read in one piece and again in pieces of
 * one to five bytes, so what the reader must remember between calls is tested too.
 */
#include "commands/csv_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// The cells, rows and problems the reader hands on, as text.
class Transcript : public CsvReader::Handler {
 public:
  void Cell(std::string& cell, int line) override {
    text += std::to_string(line) + "[" + cell + "]";
  }
  void RowEnd() override { text += "|\n"; }
  void Problem(int line, const std::string& message) override {
    text += std::to_string(line) + ": " + message + "\n";
  }
  std::string text;
};

std::string Read(const std::string& bytes, std::size_t chunk) {
  Transcript transcript;
  CsvReader reader(transcript);
  // The chunk size must be above zero, or the loop would not move on.
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    reader.Feed(std::string_view(bytes).substr(at, chunk));
  reader.Finish();
  return transcript.text;
}

TEST(CsvReaderTest, FieldsRowsAndTheirLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string read;
  };
  const Case kCases[] = {
      {"plain", "a,b\r\nc,d\r\n", "1[a]1[b]|\n2[c]2[d]|\n"},
      {"semicolon decided by the header", "a;b,c\n1;2,3\n", "1[a]1[b,c]|\n2[1]2[2,3]|\n"},
      {"quoted with separators, quotes and line breaks", "\"a,\"\"b\"\"\r\nc\",d\ne,f",
       "1[a,\"b\"\nc]2[d]|\n3[e]3[f]|\n"},
      {"empty fields and a last row without a line break", ",\n,x", "1[]1[]|\n2[]2[x]|\n"},
      {"a lone CR ends a row", "a\rb\r\n", "1[a]|\n2[b]|\n"},
      {"quote left open", "a,\"b\nc",
       "1[a]1: a quoted field that the bank never closes\n1[b\nc]|\n"},
      {"text after a closing quote", "\"a\"b,c\n",
       "1: a quoted field goes on after its closing quote\n1[ab]1[c]|\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.bytes, 1 << 16), c.read);
    // The same wherever the bytes are cut, also inside a CR LF or a doubled quote.
    for (std::size_t chunk = 1; chunk <= 5; ++chunk) EXPECT_EQ(Read(c.bytes, chunk), c.read);
  }
}

}  // namespace
}  // namespace vellicor

/*
 * Runs CsvFieldReader over small banks and compares all it hands on, in order, with one expected
 * string. Read feeds the bytes in pieces of a given size to a reader whose handler, Transcript,
 * writes each call down as text. Each case is read whole and again in small pieces, which shows
 * that the reader's state survives from one Feed to the next.
 */
#include "banks/csv_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace vellicor {
namespace {

// The cells with their line and column, rows and problems the reader hands on, as text. A
// column's name is one letter.
class Transcript : public CsvFieldReader::Handler {
 public:
  void Cell(std::string& cell, int line, int column) override {
    // The text is left in place, not swapped out, so these cases also need the reader to empty the
    // field itself before the next one.
    text += std::to_string(line) + "." + std::to_string(column) + "[" + cell + "]";
  }
  // Lets a header such as "a;b" decide the separator by its names, without the real column names.
  bool NamesColumn(std::string_view field) const override {
    return field.size() == 1 && field[0] >= 'a' && field[0] <= 'z';
  }
  void RowEnd() override { text += "|\n"; }
  void Problem(int line, const std::string& message) override {
    text += std::to_string(line) + ": " + message + "\n";
  }
  std::string text;
};

std::string Read(const std::string& bytes, std::size_t chunk) {
  Transcript transcript;
  CsvFieldReader reader(transcript);
  // The chunk must be above 0, or the loop would not move on. The last piece may be shorter, as
  // substr stops at the end.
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
      {"plain", "a,b\r\nc,d\r\n", "1.1[a]1.3[b]|\n2.1[c]2.3[d]|\n"},
      {"semicolon decided by the header", "a;b\n1;2,3\n", "1.1[a]1.3[b]|\n2.1[1]2.3[2,3]|\n"},
      {"tab decided by the header", "a\tb\n1,2\t3;4\n", "1.1[a]1.3[b]|\n2.1[1,2]2.5[3;4]|\n"},
      {"the separator most often outside quotes when no name tells", "\"x;y\";\"z\";w,v\n1;2\n",
       "1.2[x;y]1.8[z]1.11[w,v]|\n2.1[1]2.3[2]|\n"},
      {"a sep= line names the separator and is no row", "sep=;\r\nx;y,z\r\n1;2\r\n",
       "2.1[x]2.3[y,z]|\n3.1[1]3.3[2]|\n"},
      {"a sep= line ended by CR alone", "\"sep=\t\"\rx\ty\r", "2.1[x]2.3[y]|\n"},
      {"a sep= line of a separator not taken", "sep=|\nx|y\n",
       "1: the first line \"sep=|\" names a separator that is not taken: a comma, a semicolon "
       "or a tab\n"},
      {"columns count bytes, from the line's start",
       "a,b\n\xc3\xa9\xe2\x80\x9c,\"x\",\"\n\xc3\xa9\",z\n",
       "1.1[a]1.3[b]|\n2.1[\xc3\xa9\xe2\x80\x9c]2.8[x]2.12[\n\xc3\xa9]3.5[z]|\n"},
      {"quoted with separators, quotes and line breaks", "\"a,\"\"b\"\"\r\nc\",d\ne,f",
       "1.2[a,\"b\"\nc]2.4[d]|\n3.1[e]3.3[f]|\n"},
      {"empty fields and a last row without a line break", ",\n,x", "1.1[]1.2[]|\n2.1[]2.2[x]|\n"},
      {"a lone CR ends a row", "a\rb\r\n", "1.1[a]|\n2.1[b]|\n"},
      {"quote left open", "a,\"b\nc",
       "1.1[a]1: a quoted field that the bank never closes\n1.4[b\nc]|\n"},
      {"text after a closing quote", "\"a\"b,c\n",
       "1: a quoted field goes on after its closing quote\n1.2[ab]1.6[c]|\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The size is larger than any of the cases, so this reads each in a single Feed.
    EXPECT_EQ(Read(c.bytes, 1 << 16), c.read);
    // The same wherever the bytes are cut, also inside a CR LF or a doubled quote.
    for (std::size_t chunk = 1; chunk <= 5; ++chunk) EXPECT_EQ(Read(c.bytes, chunk), c.read);
  }
}

}  // namespace
}  // namespace vellicor

#pragma once

// The character encoding of a bank and its decoding to UTF-8, the form the bank readers take.
// A byte-order mark decides; without one the bank is UTF-8 unless the author names another.
// The decoding is by tables of our own, so that both systems give the same text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// The UTF-8 byte-order mark, by which a spreadsheet opened by a double click knows UTF-8.
inline constexpr std::string_view kUtf8Mark{"\xEF\xBB\xBF"};

enum class BankEncoding {
  kUtf8,
  kUtf16,  // named without its byte order: a byte-order mark decides, little-endian without
  kUtf16Le,
  kUtf16Be,
  kWindows1252,
  kLatin1,
  kCp437,  // a bank already in the file's own character set
  kMacRoman,
};

// The encoding an author names, as `--encoding` takes it: case, '-' and '_' aside, with the
// usual other names ("cp1252", "iso-8859-1", "ibm437", "macintosh", ...).
std::optional<BankEncoding> EncodingNamed(std::string_view name);
// The names EncodingNamed takes, one of each encoding, for the complaint about another.
std::string EncodingNamesTaken();

// A place where the bank's bytes do not decode. Line and column count the decoded text: a
// line ends at LF, CR LF or CR alone; the column counts characters, from 1.
struct DecodeFault {
  enum class Kind {
    kNotUtf8,        // `value`: the first byte that is no UTF-8
    kLoneSurrogate,  // `value`: the UTF-16 unit
    kOddByte,        // a UTF-16 bank ends in the middle of a unit; `value`: that byte
    kUndefinedByte,  // a byte the encoding gives no character; `value`: the byte
    kUtf32,          // a UTF-32 byte-order mark; `value`: 0 little-endian, 1 big-endian
  };
  Kind kind;
  std::uint32_t value = 0;
  std::uint64_t offset = 0;  // of the faulty bytes in the bank
  int line = 1;
  int column = 1;
};

// The problem a fault gives, for "FILE:LINE: problem".
// `spreadsheet`: the bank's form is one that spreadsheets save, whose way to UTF-8 the advice
// names.
std::string DecodeFaultProblem(const DecodeFault& fault, bool spreadsheet = true);

class DecodeFaults {
 public:
  virtual ~DecodeFaults() = default;
  virtual void Fault(const DecodeFault& fault) = 0;
};

// Decodes a bank as its bytes come, however they are split. What does not decode becomes
// U+FFFD in the text, so that the text is always UTF-8; only the first fault of a line is
// reported, as the line is refused for it. After a UTF-32 mark nothing more is decoded.
class BankDecoder {
 public:
  // `named`: the encoding the author gave, if any.
  BankDecoder(std::optional<BankEncoding> named, DecodeFaults& faults)
      : named_(named), faults_(faults) {}

  // Appends the UTF-8 text of `bytes` to `out`.
  void Feed(std::string_view bytes, std::string& out);
  // Appends what the last bytes held back, and reports a unit left unfinished.
  void Finish(std::string& out);

  // The encoding the bank is read in: known once the byte-order mark could be looked at.
  std::optional<BankEncoding> Encoding() const { return encoding_; }

 private:
  // Decodes from the start of `in`; returns how many bytes were taken. Unless `last`, a
  // sequence that may go on past the end is left for more bytes.
  std::size_t Decode(std::string_view in, bool last, std::string& out);
  // The decoders of the text after the mark, which begins at `base` in the bank.
  std::size_t DecodeUtf8(std::string_view in, std::uint64_t base, bool last, std::string& out);
  std::size_t DecodeUtf16(std::string_view in, std::uint64_t base, bool last, std::string& out);
  std::size_t DecodeSingleBytes(std::string_view in, std::uint64_t base, std::string& out);
  // Decides the encoding from the first bytes; returns how many of them the mark took, or
  // nothing while more bytes could change the decision.
  std::optional<std::size_t> LookAtMark(std::string_view in, bool last);
  // `out`: the text so far, up to the fault.
  void Report(DecodeFault::Kind kind, std::uint32_t value, std::uint64_t offset,
              std::string_view out);
  // Counts the lines and columns of the text appended since the last count.
  void CountTo(std::string_view out);
  // Counts a byte of text that is no line end, or one (LF, CR, CR LF as one); true for one.
  bool CountsLineEnd(char c);
  // Only the last line's characters are counted, from 0 after a line end.
  void CountColumns(std::string_view last_line, bool new_line);

  std::optional<BankEncoding> named_;
  DecodeFaults& faults_;
  std::optional<BankEncoding> encoding_;
  bool refused_ = false;
  std::string held_;          // bytes that begin a sequence the next bytes finish
  std::uint64_t offset_ = 0;  // in the bank, of the first byte not yet decoded
  // The text already counted: `counted_` bytes of `out` in this Feed, the line, the
  // characters on it so far, and a CR that a LF may follow.
  std::size_t counted_ = 0;
  int line_ = 1;
  int column_ = 0;
  bool after_cr_ = false;
  int faulty_line_ = 0;
};

// The problem for bytes that are not UTF-8 in a bank that named no encoding.
std::string NotUtf8Problem(int column, std::uint8_t byte, bool spreadsheet = true);

}  // namespace vellicor

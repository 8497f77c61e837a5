/*
 * Builds archives with MadeZip, some of them altered or given false claims, and checks the
 * contents, the fault texts and the amount of reading that follow. ReadEntry opens, finds and
 * reads in one go and folds a failure at any of these stages into one result. Tests of time, of
 * stopping early and of the bytes asked for use ZipArchive directly, the last with a source that
 * counts its reads.
 */
#include "banks/zip_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>

#include "banks/zip_maker_test.h"

namespace vellicor {
namespace {

// `fault` is empty when the entry was read whole; after a fault, `content` may still hold the
// pieces that came before it.
struct Read {
  std::optional<std::string> fault;
  std::string content;
};

// A case need not say at which stage it fails, as the fault of Open and that of Read come back in
// the same place. A missing entry gets a text that the reader itself never gives.
Read ReadEntry(const std::string& archive_bytes, const std::string& name,
               std::uint64_t most = std::uint64_t{1} << 30) {
  std::string fault;
  const std::optional<ZipArchive> archive = ZipArchive::Open(archive_bytes, fault);
  if (!archive) return {fault, {}};
  const ArchiveEntry* entry = archive->Find(name);
  if (entry == nullptr) return {"no entry", {}};
  Read read;
  read.fault = archive->Read(*entry, most, [&](std::string_view piece) {
    read.content.append(piece);
    return true;
  });
  return read;
}

TEST(ZipEntriesTest, EntriesStoredOrDeflatedReadBackWhole) {
  std::string large;
  // Eleven characters and the digits of the number for each row come to 3,288,890 bytes, which
  // fills the reader's 64 KiB output buffer more than 50 times.
  for (int i = 0; i < 200000; ++i) large += "<row r=\"" + std::to_string(i) + "\"/>";
  const std::string bytes = MadeZip({{"mimetype", "application/x", false},
                                     {"a/b.xml", "<a>\xC3\xA9</a>"},
                                     {"large.xml", large},
                                     {"empty", ""}});
  EXPECT_TRUE(LooksLikeZip(bytes));
  std::string fault;
  const std::optional<ZipArchive> archive = ZipArchive::Open(bytes, fault);
  ASSERT_TRUE(archive) << fault;
  ASSERT_EQ(archive->entries().size(), 4u);
  EXPECT_EQ(archive->entries()[1].name, "a/b.xml");
  EXPECT_EQ(archive->Find("nothing"), nullptr);
  for (const auto& [name, content] :
       std::vector<std::pair<std::string, std::string>>{{"mimetype", "application/x"},
                                                        {"a/b.xml", "<a>\xC3\xA9</a>"},
                                                        {"large.xml", large},
                                                        {"empty", ""}}) {
    SCOPED_TRACE(name);
    const Read read = ReadEntry(bytes, name);
    // The message is evaluated only when the expectation fails, so an empty fault is not
    // dereferenced.
    EXPECT_FALSE(read.fault) << *read.fault;
    EXPECT_EQ(read.content, content);
  }
}

TEST(ZipEntriesTest, ADamagedOrLyingArchiveIsAFault) {
  const std::string sound = MadeZip({{"x.xml", std::string(5000, 'x')}});
  std::string bad_method = sound;
  // The first local header starts the archive, and its method follows the signature (4 bytes), the
  // version (2) and the flags (2).
  bad_method[8] = 9;  // the local header's method; the directory's is read
  std::string directory_method = sound;
  // Counted from the end: 22 bytes of end record, 5 of the name x.xml and 46 of fixed header lead
  // back to the start of the directory's header, whose method is at 10.
  directory_method[directory_method.size() - 22 - 46 - 5 + 10] = 12;
  // A directory that claims 17 MiB of the archive's bytes, which are there, is refused before
  // they are read.
  std::string vast = MadeZip({{"x.xml", std::string(std::size_t{17} << 20, 'x'), false}});
  // Writes 17 MiB, 0x01100000, as the bytes 00 00 10 01 into the end record's directory size, and
  // 0 into its offset. The stored content is itself 17 MiB, so the range lies within the archive
  // and it is the 16 MiB limit that refuses it.
  for (int i = 0; i < 4; ++i) {
    vast[vast.size() - 22 + 12 + i] = static_cast<char>((std::uint32_t{17} << 20) >> (8 * i));
    vast[vast.size() - 22 + 16 + i] = '\0';
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t most;
    const char* fault;
  };
  // The first three cases fail in Open, the others in Read. Cutting 30 bytes takes the end record
  // and 8 bytes of the directory. A stated size of 4 for "abc" shows only at the stream's end,
  // when 3 bytes have been given.
  const Case kCases[] = {
      {"a directory larger than any workbook's", vast, 1 << 20,
       "the ZIP archive's directory is larger than 16 MiB"},
      {"cut short", sound.substr(0, sound.size() - 30), 1 << 20,
       "the ZIP archive is damaged (its directory cannot be read)"},
      {"no directory", sound.substr(0, 40), 1 << 20,
       "the ZIP archive is damaged (its directory cannot be read)"},
      {"a wrong checksum", MadeZip({{"x.xml", "abc", true, false, std::nullopt, 1234}}), 1 << 20,
       "the ZIP entry x.xml is damaged"},
      {"a stated size too small", MadeZip({{"x.xml", std::string(5000, 'x'), true, false, 100}}),
       1 << 20, "the ZIP entry x.xml is damaged"},
      {"a stated size too large", MadeZip({{"x.xml", "abc", true, false, 4}}), 1 << 20,
       "the ZIP entry x.xml is damaged"},
      {"encrypted", MadeZip({{"x.xml", "abc", true, true}}), 1 << 20,
       "the ZIP entry x.xml is encrypted"},
      {"a method not read", directory_method, 1 << 20,
       "the ZIP entry x.xml is packed by a method not read"},
      {"larger than the bound", sound, 4096, "the ZIP entry x.xml holds more than 0 MiB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadEntry(c.bytes, "x.xml", c.most);
    // An assertion, since the next line dereferences the fault.
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(*read.fault, c.fault);
  }
  // The local header's own fields are not trusted: the directory's are.
  EXPECT_FALSE(ReadEntry(bad_method, "x.xml").fault);
}

TEST(ZipEntriesTest, ABombIsStoppedAtItsStatedSizeInBoundedTime) {
  // 32 MiB of zeros deflate to 32 KiB; the directory claims a kibibyte.
  const std::string zeros(std::size_t{1} << 25, '\0');
  const std::string bomb = MadeZip({{"sheet.xml", zeros, true, false, 1024}});
  // Below 64 KiB the whole bomb is offered to inflate as one piece.
  ASSERT_LT(bomb.size(), std::size_t{1} << 16);
  std::uint64_t handed = 0;
  std::string fault;
  const std::optional<ZipArchive> archive = ZipArchive::Open(bomb, fault);
  ASSERT_TRUE(archive);
  const auto start = std::chrono::steady_clock::now();
  // The first call to inflate can fill the 65,536-byte buffer, which is past the stated 1024, so
  // the fault comes before that output is handed on.
  const std::optional<std::string> read =
      archive->Read(archive->entries()[0], std::uint64_t{1} << 30, [&](std::string_view piece) {
        handed += piece.size();
        return true;
      });
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "the ZIP entry sheet.xml is damaged");
  // Nothing past the stated size is handed on, and the inflating stops there.
  EXPECT_LE(handed, 1024u);
  EXPECT_LT(took, std::chrono::milliseconds(100));
  // A claim past the bound is refused before anything is inflated.
  const std::string claimed = MadeZip({{"sheet.xml", "x", true, false, 0xFFFFFFF0}});
  // 0xFFFFFFF0 is just below the ZIP64 mark 0xFFFFFFFF and so counts as a plain size:
  // 4,294,967,280 bytes against a bound of 1,073,741,824.
  EXPECT_EQ(ReadEntry(claimed, "sheet.xml", std::uint64_t{1} << 30).fault,
            "the ZIP entry sheet.xml holds more than 1024 MiB");
}

TEST(ZipEntriesTest, TheReaderMayStopTheInflating) {
  const std::string bytes = MadeZip({{"x.xml", std::string(1 << 20, 'x')}});
  std::string fault;
  const std::optional<ZipArchive> archive = ZipArchive::Open(bytes, fault);
  ASSERT_TRUE(archive);
  int pieces = 0;
  // The 1 MiB of content would take at least 16 pieces; the first `false` ends the reading, and no
  // fault is returned for it.
  EXPECT_FALSE(archive->Read(archive->entries()[0], 1 << 21, [&](std::string_view) {
    ++pieces;
    return false;
  }));
  EXPECT_EQ(pieces, 1);
}

// Bytes in memory that count what is asked of them, as a file read at offsets would be.
class CountedBytes : public BytesInMemory {
 public:
  using BytesInMemory::BytesInMemory;
  // Counts before it forwards, so a read that fails is counted as well.
  bool ReadAt(std::uint64_t offset, std::span<char> into) override {
    largest = std::max(largest, into.size());
    total += into.size();
    return BytesInMemory::ReadAt(offset, into);
  }
  std::size_t largest = 0;
  std::uint64_t total = 0;
};

TEST(ZipEntriesTest, AnArchiveIsReadWhereItsBytesLieAPieceAtATime) {
  std::string sheet;
  // At least 8 MiB, so that asking for an entry in one go would stand out clearly against the 64
  // KiB allowed below.
  for (int i = 0; sheet.size() < (std::size_t{8} << 20); ++i)
    sheet +=
        "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 7919) + "</v></c></row>";
  for (const bool deflated : {false, true}) {
    SCOPED_TRACE(deflated ? "deflated" : "stored");
    const std::string bytes = MadeZip({{"xl/workbook.xml", "<workbook/>", deflated},
                                       {"xl/worksheets/sheet1.xml", sheet, deflated}});
    CountedBytes counted(bytes);
    std::string fault;
    // Opening asks for a tail of at most 65,557 bytes and for the listing, 46 + 15 and 46 + 24
    // bytes with the two names. That makes 65,688, within the 65,814 allowed below.
    const std::optional<ZipArchive> archive = ZipArchive::Open(counted, fault);
    ASSERT_TRUE(archive) << fault;
    // The directory alone: the end record's search and the listing, nothing of the entries.
    EXPECT_LE(counted.total, std::uint64_t{(1 << 16) + 22 + 256});
    // Cleared so that the bounds below speak of this one entry's reading.
    counted.total = 0;
    counted.largest = 0;
    std::string read;
    EXPECT_FALSE(archive->Read(*archive->Find("xl/worksheets/sheet1.xml"), std::uint64_t{1} << 30,
                               [&](std::string_view piece) {
                                 read.append(piece);
                                 return true;
                               }));
    EXPECT_EQ(read, sheet);
    EXPECT_LE(counted.largest, std::size_t{1} << 16);
    // Each packed byte once, and the entry's header.
    EXPECT_LE(counted.total, bytes.size());
  }
  // A source that cannot give its bytes is a damaged archive, not a crash.
  struct Failing : ArchiveBytes {
    // More than an end record needs, so that Open gets as far as ReadAt before it fails.
    std::uint64_t size() const override { return 4096; }
    bool ReadAt(std::uint64_t, std::span<char>) override { return false; }
  } failing;
  std::string fault;
  EXPECT_FALSE(ZipArchive::Open(failing, fault));
  EXPECT_EQ(fault, "the ZIP archive is damaged (its directory cannot be read)");
}

}  // namespace
}  // namespace vellicor

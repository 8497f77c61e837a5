/*
 * Checks stamp packing against hand-built bit fields, and the archive bytes by having libzip read
 * them back from a temporary folder. The table-driven cases carry a label for SCOPED_TRACE, so a
 * failure names its row. Size limits are judged by whether the returned string is empty.
 */
#include "archiver/zip_writer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>

#include "testing/temp_dir.h"

namespace vellicor {
namespace {

using testing::TempDir;

// Takes the calendar's own numbers; tm counts years from 1900 and months from 0, so 2001 and 2 are
// stored as 101 and 1.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(DosStampTest, PacksLocalTimeToTheEvenSecond) {
  struct Case {
    const char* name;
    std::tm local;
    std::uint16_t time;
    std::uint16_t date;
  };
  // Year from 1980, month and day share one word; hour, minute and halved second the other. Second
  // 7 packs as 3, and 0x0021 is 1 << 5 | 1, the first of January 1980.
  const Case kCases[] = {
      {"first moment", Moment(1980, 1, 1, 0, 0, 0), 0x0000, 0x0021},
      {"odd second", Moment(2001, 2, 3, 4, 5, 7), 4 << 11 | 5 << 5 | 3, 21 << 9 | 2 << 5 | 3},
      {"last moment", Moment(2107, 12, 31, 23, 59, 58), 23 << 11 | 59 << 5 | 29,
       127 << 9 | 12 << 5 | 31},
      {"before 1980", Moment(1970, 6, 1, 12, 0, 0), 0x0000, 0x0021},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DosStamp stamp = DosStampOf(c.local);
    EXPECT_EQ(stamp.time, c.time);
    EXPECT_EQ(stamp.date, c.date);
  }
}

// The name's flag tells a reader how to show it: libzip turns PC characters into UTF-8.
TEST(ZipWriterTest, NamesAreReadInTheCharacterSetTheFlagGives) {
  struct Case {
    const char* name;
    std::string stored;
    bool utf8;
    const char* read;
  };
  const Case kCases[] = {
      {"plain", "QUIZ.TTF", false, "QUIZ.TTF"},
      {"PC characters", "\x81\x42\x45R.TTF", false,
       "\xC3\xBC"
       "BER.TTF"},
      {"UTF-8", "\xE2\x98\xBA.TTF", true, "\xE2\x98\xBA.TTF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string content = "q>x\r\n";
    dir.Write("A.TRV", ZipOneEntry({c.stored, c.utf8, content, {}}));
    int error = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so contradictory headers fail the
    // open.
    zip_t* archive = zip_open(dir.PathOf("A.TRV").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_STREQ(zip_get_name(archive, 0, ZIP_FL_ENC_GUESS), c.read);
    zip_file_t* file = zip_fopen_index(archive, 0, 0);
    ASSERT_NE(file, nullptr);
    // Larger than the content, so surplus bytes would show up in the comparison.
    std::string got(64, '\0');
    got.resize(static_cast<std::size_t>(zip_fread(file, got.data(), got.size())));
    EXPECT_EQ(got, content);
    zip_fclose(file);
    zip_discard(archive);
  }
}

TEST(ZipWriterTest, ANameTooLongForItsFieldGivesNoArchive) {
  // 0x10000 is one more than a 16-bit length can hold; dropping one character gives 65535, the
  // longest that fits.
  const std::string name(0x10000, 'A');
  EXPECT_EQ(ZipOneEntry({name, false, "x", {}}), "");
  EXPECT_NE(ZipOneEntry({std::string_view(name).substr(1), false, "x", {}}), "");
}

}  // namespace
}  // namespace vellicor

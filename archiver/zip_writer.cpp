// A ZIP archive of one deflated entry, as written here. Every number is little-endian.
//
// Local file header, then the deflated data:
//   4  signature 50 4B 03 04          2  version needed: 20 (deflate)
//   2  flags: bits 1-2 = 01 for the highest level; bit 11 for a UTF-8 name
//   2  method: 8 (deflate)            2  time, 2  date (DosStamp)
//   4  CRC-32 of the content          4  deflated size           4  content size
//   2  name length                    2  extra field length: 0  .. name
// Central directory, one record:
//   4  signature 50 4B 01 02          2  version made by: 20, host 0 (PC file attributes)
//   2  version needed ... name length, as in the local header
//   2  extra field length: 0          2  comment length: 0       2  disk number: 0
//   2  internal attributes: 0         4  external attributes: 0  4  offset of the local header
//   .. name
// End of the central directory:
//   4  signature 50 4B 05 06          2  this disk: 0            2  disk of the directory: 0
//   2  records on this disk: 1        2  records: 1
//   4  size of the directory          4  offset of the directory 2  comment length: 0

#include "archiver/zip_writer.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

#include "console/zip_records.h"

namespace vellicor {

namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kHighestLevelFlag = 1u << 1;
constexpr std::uint16_t kUtf8NameFlag = 1u << 11;
constexpr int kRawDeflateWindow = -15;  // negative: no zlib wrapper around the data
constexpr int kMemoryLevel = 8;
constexpr int kFirstDosYear = 1980;

void Put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

bool Deflate(std::string_view content, std::string& out) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflateWindow, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  out.resize(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

// The fields the local header and the directory record share, from "version needed" on.
void PutCommonFields(std::string& out, std::uint16_t flags, const ZipEntry& entry,
                     std::uint32_t crc, std::size_t deflated_size) {
  Put16(out, kVersion);
  Put16(out, flags);
  Put16(out, kDeflated);
  Put16(out, entry.stamp.time);
  Put16(out, entry.stamp.date);
  Put32(out, crc);
  Put32(out, static_cast<std::uint32_t>(deflated_size));
  Put32(out, static_cast<std::uint32_t>(entry.content.size()));
  Put16(out, static_cast<std::uint16_t>(entry.name.size()));
  Put16(out, 0);  // extra field length
}

}  // namespace

DosStamp DosStampOf(const std::tm& local) {
  const int year = local.tm_year + 1900;
  if (year < kFirstDosYear) return {0, static_cast<std::uint16_t>(1u << 5 | 1u)};
  return {static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2),
          static_cast<std::uint16_t>((year - kFirstDosYear) << 9 | (local.tm_mon + 1) << 5 |
                                     local.tm_mday)};
}

std::string ZipOneEntry(const ZipEntry& entry) {
  constexpr auto kLimit = std::numeric_limits<std::uint32_t>::max();
  if (entry.content.size() >= kLimit || entry.name.size() > 0xFFFF) return {};
  std::string data;
  if (!Deflate(entry.content, data) || data.size() >= kLimit) return {};
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                       static_cast<uInt>(entry.content.size())));
  const std::uint16_t flags = kHighestLevelFlag | (entry.utf8_name ? kUtf8NameFlag : 0);

  std::string out;
  Put32(out, kZipLocalHeader);
  PutCommonFields(out, flags, entry, crc, data.size());
  out += entry.name;
  out += data;
  if (out.size() >= kLimit) return {};

  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  Put32(out, kZipDirectoryHeader);
  Put16(out, kVersion);  // made by: host 0 in the high byte
  PutCommonFields(out, flags, entry, crc, data.size());
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk number
  Put16(out, 0);  // internal attributes
  Put32(out, 0);  // external attributes
  Put32(out, 0);  // offset of the local header
  out += entry.name;
  const auto directory_size = static_cast<std::uint32_t>(out.size() - directory_offset);

  Put32(out, kZipDirectoryEnd);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, directory_size);
  Put32(out, directory_offset);
  Put16(out, 0);
  return out;
}

}  // namespace vellicor

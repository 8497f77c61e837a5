/*
 * Lays out a whole archive in a string: local headers with their data, then the directory, then
 * its end record. MadeZip packs each entry with Deflated, writes the numbers with PutLittle and
 * collects the directory alongside, to append it last. Sizes and offsets are 32-bit and no ZIP64
 * record is written, so the archives have to stay below 4 GiB.
 */
#pragma once

// ZIP archives made in memory for the tests of the workbook readers: each entry stored or
// deflated, and each field of the directory one may lie about to make a damaged archive.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/zip_records.h"

namespace vellicor {

// Where `stated_size` or `stated_crc` is empty, the true value is written.
struct MadeEntry {
  MadeEntry(std::string entry_name, std::string entry_content, bool deflated = true,
            bool is_encrypted = false, std::optional<std::uint32_t> size = std::nullopt,
            std::optional<std::uint32_t> crc = std::nullopt)
      : name(std::move(entry_name)),
        content(std::move(entry_content)),
        deflate(deflated),
        encrypted(is_encrypted),
        stated_size(size),
        stated_crc(crc) {}
  std::string name;
  std::string content;
  bool deflate = true;
  bool encrypted = false;
  // What the directory claims, where it lies.
  std::optional<std::uint32_t> stated_size;
  std::optional<std::uint32_t> stated_crc;
};

// The least significant byte goes first: 0x1234 in two bytes is 34 12. Bits beyond `size` bytes
// are dropped.
inline void PutLittle(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Makes raw deflate data, without zlib's header, as ZIP holds it. deflateBound gives room for the
// worst case, so a single call with Z_FINISH completes and the string is then cut to what was
// written.
inline std::string Deflated(const std::string& content) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string MadeZip(const std::vector<MadeEntry>& entries) {
  std::string out, directory;
  for (const MadeEntry& entry : entries) {
    const std::string packed = entry.deflate ? Deflated(entry.content) : entry.content;
    const auto crc = entry.stated_crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                         static_cast<uInt>(entry.content.size()))));
    const auto size = entry.stated_size.value_or(static_cast<std::uint32_t>(entry.content.size()));
    // Taken before the header is appended, since the entry starts where the archive ends so far.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // The local header and the directory share this run of fields, so a stated size or checksum
    // goes into both. The packed size is the true one.
    const auto fields = [&](std::string& to) {
      PutLittle(to, 20, 2);                       // version needed
      PutLittle(to, entry.encrypted ? 1 : 0, 2);  // flags
      PutLittle(to, entry.deflate ? 8 : 0, 2);
      PutLittle(to, 0, 4);  // time and date
      PutLittle(to, crc, 4);
      PutLittle(to, static_cast<std::uint32_t>(packed.size()), 4);
      PutLittle(to, size, 4);
      PutLittle(to, static_cast<std::uint32_t>(entry.name.size()), 2);
      PutLittle(to, 0, 2);  // extra
    };
    PutLittle(out, kZipLocalHeader, 4);
    fields(out);
    out += entry.name;
    out += packed;
    PutLittle(directory, kZipDirectoryHeader, 4);
    PutLittle(directory, 20, 2);  // version made by
    fields(directory);
    PutLittle(directory, 0, 2);  // comment
    PutLittle(directory, 0, 2);  // disk
    PutLittle(directory, 0, 2);  // internal attributes
    PutLittle(directory, 0, 4);  // external attributes
    PutLittle(directory, offset, 4);
    directory += entry.name;
  }
  // Has to be taken before the directory is appended, as the end record gives this offset.
  const auto start = static_cast<std::uint32_t>(out.size());
  out += directory;
  PutLittle(out, kZipDirectoryEnd, 4);
  PutLittle(out, 0, 4);  // disks
  PutLittle(out, static_cast<std::uint32_t>(entries.size()), 2);
  PutLittle(out, static_cast<std::uint32_t>(entries.size()), 2);
  PutLittle(out, static_cast<std::uint32_t>(directory.size()), 4);
  PutLittle(out, start, 4);
  PutLittle(out, 0, 2);  // comment
  return out;
}

}  // namespace vellicor

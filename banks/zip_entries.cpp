/*
 * Searches back from the archive's last byte for the end record, follows it to the central
 * directory and turns each header there into an ArchiveEntry, so that no entry's data is read
 * until it is asked for. Open fills the list once, Find looks a name up in it, and Read takes an
 * entry, finds its data behind the local header and hands it out in pieces of at most 64 KiB. Read
 * goes back to the same ArchiveBytes that Open was given.
 */
#include "banks/zip_entries.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <span>

#include "console/zip_records.h"

namespace vellicor {

namespace {

// The fixed part of the end record. A comment with a two-byte length may follow, so the record
// starts at most 22 + 65,535 = 65,557 bytes before the archive's end.
constexpr std::size_t kDirectoryEndSize = 22;
constexpr std::size_t kMostCommentSize = 0xFFFF;
// More entries than any workbook has: a directory that claims more is refused before its
// names are kept.
constexpr std::size_t kMostEntries = 1 << 16;
// Far more than any workbook's directory needs; a larger one is refused before it is read.
constexpr std::uint64_t kMostDirectoryBytes = std::uint64_t{16} << 20;
constexpr std::size_t kPiece = 1 << 16;

// Reads up to four bytes, the least significant first, from the last one down: 2E 01 gives 0x01,
// then 0x01 << 8 | 0x2E = 0x012E. The cast keeps a byte of 0x80 or more from spreading its sign
// over the higher bits. The range is the caller's to check beforehand.
std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The ZIP64 extra field's sizes and offset, for the values the directory marks as there.
bool TakeZip64(std::string_view extra, ArchiveEntry& entry, bool size, bool packed, bool offset) {
  // The extra data is a run of fields, each a two-byte id, a two-byte length and that many bytes;
  // other ids are stepped over.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint32_t id = Little(extra, at, 2);
    const std::size_t length = Little(extra, at + 2, 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == 0x0001) {
      std::size_t field = at + 4;
      // The field holds eight-byte values just for what was marked, in the order size, packed
      // size, offset. With the offset alone marked it is the first value, so the chain below must
      // skip the unmarked ones and keep its order.
      const auto take = [&](std::uint64_t& value) {
        if (field + 8 > at + 4 + length) return false;
        value = Little(extra, field, 4) | std::uint64_t{Little(extra, field + 4, 4)} << 32;
        field += 8;
        return true;
      };
      return (!size || take(entry.size)) && (!packed || take(entry.packed_size)) &&
             (!offset || take(entry.header_offset));
    }
    at += 4 + length;
  }
  return !size && !packed && !offset;
}

}  // namespace

bool LooksLikeZip(std::string_view first_bytes) {
  return first_bytes.size() >= 4 && (Little(first_bytes, 0, 4) == kZipLocalHeader ||
                                     Little(first_bytes, 0, 4) == kZipDirectoryEnd);
}

// The general fault is set at once, so that the plain early returns already carry it; the two
// limits put their own text in its place and success clears it.
std::optional<ZipArchive> ZipArchive::Open(ArchiveBytes& bytes, std::string& fault) {
  fault = "the ZIP archive is damaged (its directory cannot be read)";
  const std::uint64_t size = bytes.size();
  if (size < kDirectoryEndSize) return std::nullopt;
  // The directory's end record, found from the archive's end back over a comment.
  std::string tail(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kDirectoryEndSize + kMostCommentSize)),
      '\0');
  const std::uint64_t tail_at = size - tail.size();
  if (!bytes.ReadAt(tail_at, tail)) return std::nullopt;
  std::size_t found = std::string_view::npos;
  // Begins at the last place where a whole record fits. For a tail of 22 bytes `at` starts as 1
  // and the body sees 0; counting down in the test keeps the unsigned index from wrapping inside
  // the body.
  for (std::size_t at = tail.size() - kDirectoryEndSize + 1; at-- > 0;) {
    if (Little(tail, at, 4) == kZipDirectoryEnd) {
      found = at;
      break;
    }
  }
  if (found == std::string_view::npos) return std::nullopt;
  const std::uint64_t end = tail_at + found;
  std::uint64_t count = Little(tail, found + 10, 2);
  std::uint64_t directory_size = Little(tail, found + 12, 4);
  std::uint64_t directory = Little(tail, found + 16, 4);
  // ZIP64: the record before the end record's locator gives the true values.
  std::string zip64(56, '\0');
  // The locator is the 20 bytes directly before the end record, hence `end >= 20` ahead of the
  // subtraction. Without a locator the plain values stand, since 65,535 is also a possible count.
  if ((count == 0xFFFF || directory == 0xFFFFFFFF) && end >= 20 &&
      bytes.ReadAt(end - 20, std::span(zip64).first(20)) &&
      Little(zip64, 0, 4) == kZip64DirectoryLocator) {
    const std::uint64_t record = Little(zip64, 8, 4) | std::uint64_t{Little(zip64, 12, 4)} << 32;
    // `size < 56` comes first so that `size - 56` cannot wrap. The read overwrites the locator,
    // whose offset has been taken out by then.
    if (size < 56 || record > size - 56 || !bytes.ReadAt(record, zip64) ||
        Little(zip64, 0, 4) != kZip64DirectoryEnd)
      return std::nullopt;
    const auto eight = [&](std::size_t at) {
      return Little(zip64, at, 4) | std::uint64_t{Little(zip64, at + 4, 4)} << 32;
    };
    count = eight(32);
    directory_size = eight(40);
    directory = eight(48);
  }
  // Compared by subtraction, because the sum of two 64-bit values from a ZIP64 record could wrap
  // and pass.
  if (directory > size || directory_size > size - directory) return std::nullopt;
  if (count > kMostEntries) {
    fault = "the ZIP archive holds more than " + std::to_string(kMostEntries) + " entries";
    return std::nullopt;
  }
  if (directory_size > kMostDirectoryBytes) {
    fault = "the ZIP archive's directory is larger than " +
            std::to_string(kMostDirectoryBytes >> 20) + " MiB";
    return std::nullopt;
  }
  ZipArchive archive(bytes);
  std::string listing(static_cast<std::size_t>(directory_size), '\0');
  if (!bytes.ReadAt(directory, listing)) return std::nullopt;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // A header is 46 fixed bytes, then name, extra data and comment. The fixed part is checked
    // before its lengths are read, and the whole before the name is cut out; a 5-byte name alone
    // moves `at` on by 51.
    if (at + 46 > listing.size() || Little(listing, at, 4) != kZipDirectoryHeader)
      return std::nullopt;
    ArchiveEntry entry;
    entry.encrypted = (Little(listing, at + 8, 2) & 1) != 0;
    entry.method = static_cast<std::uint16_t>(Little(listing, at + 10, 2));
    entry.crc = Little(listing, at + 16, 4);
    entry.packed_size = Little(listing, at + 20, 4);
    entry.size = Little(listing, at + 24, 4);
    const std::size_t name_size = Little(listing, at + 28, 2);
    const std::size_t extra_size = Little(listing, at + 30, 2);
    const std::size_t comment_size = Little(listing, at + 32, 2);
    entry.header_offset = Little(listing, at + 42, 4);
    if (at + 46 + name_size + extra_size + comment_size > listing.size()) return std::nullopt;
    entry.name = std::string_view(listing).substr(at + 46, name_size);
    // The three marks are worked out as arguments, before TakeZip64 overwrites the fields they
    // come from.
    if (!TakeZip64(std::string_view(listing).substr(at + 46 + name_size, extra_size), entry,
                   entry.size == 0xFFFFFFFF, entry.packed_size == 0xFFFFFFFF,
                   entry.header_offset == 0xFFFFFFFF))
      return std::nullopt;
    archive.entries_.push_back(std::move(entry));
    at += 46 + name_size + extra_size + comment_size;
  }
  fault.clear();
  return archive;
}

std::optional<ZipArchive> ZipArchive::Open(std::string_view bytes, std::string& fault) {
  auto held = std::make_unique<BytesInMemory>(bytes);
  std::optional<ZipArchive> archive = Open(*held, fault);
  // The archive points at the object on the heap, which stays in place when the unique_ptr or the
  // archive is moved.
  if (archive) archive->held_ = std::move(held);
  return archive;
}

// Goes through the list in directory order, so of several entries with one name the first is
// found. The pointer leads into the archive's own list.
const ArchiveEntry* ZipArchive::Find(std::string_view name) const {
  for (const ArchiveEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Size and checksum are compared after the last piece, so a caller has to be ready to drop what it
// took when a fault comes back.
std::optional<std::string> ZipArchive::Read(
    const ArchiveEntry& entry, std::uint64_t most,
    const std::function<bool(std::string_view)>& take) const {
  const std::string damaged = "the ZIP entry " + entry.name + " is damaged";
  if (entry.encrypted) return "the ZIP entry " + entry.name + " is encrypted";
  if (entry.method != 0 && entry.method != 8)
    return "the ZIP entry " + entry.name + " is packed by a method not read";
  if (entry.size > most)
    return "the ZIP entry " + entry.name + " holds more than " + std::to_string(most >> 20) +
           " MiB";
  const std::uint64_t size = bytes_->size();
  const std::uint64_t header = entry.header_offset;
  std::array<char, 30> local;
  if (header > size || size - header < local.size() || !bytes_->ReadAt(header, local) ||
      Little(std::string_view(local.data(), local.size()), 0, 4) != kZipLocalHeader)
    return damaged;
  const std::string_view fixed(local.data(), local.size());
  // The local header's name and extra data may differ in length from the directory's, so its own
  // lengths place the data: with a 5-byte name and no extra data, at header + 35.
  const std::uint64_t data = header + 30 + Little(fixed, 26, 2) + Little(fixed, 28, 2);
  if (data > size || entry.packed_size > size - data) return damaged;
  if (entry.method == 0 && entry.packed_size != entry.size) return damaged;
  std::uint32_t crc = 0;
  std::uint64_t given = 0;
  bool wanted = true;
  const auto hand = [&](std::string_view piece) {
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    given += piece.size();
    wanted = take(piece);
  };
  // The packed bytes are read a piece at a time where they lie.
  std::vector<char> in(kPiece);
  std::uint64_t offered = 0;
  // The view points into `in` and lasts until the next call, so the inflating loop asks again only
  // when avail_in is 0.
  const auto next_in = [&]() -> std::optional<std::string_view> {
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.packed_size - offered, kPiece));
    if (!bytes_->ReadAt(data + offered, std::span(in).first(part))) return std::nullopt;
    offered += part;
    return std::string_view(in.data(), part);
  };
  if (entry.method == 0) {
    while (offered < entry.packed_size && wanted) {
      const std::optional<std::string_view> piece = next_in();
      if (!piece) return damaged;
      hand(*piece);
    }
  } else {
    z_stream stream{};
    // Negative window bits select raw deflate, as ZIP data has no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    std::vector<char> out(kPiece);
    int status = Z_OK;
    while (status != Z_STREAM_END && wanted) {
      if (stream.avail_in == 0 && offered < entry.packed_size) {
        const std::optional<std::string_view> piece = next_in();
        if (!piece) {
          inflateEnd(&stream);
          return damaged;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece->data()));
        stream.avail_in = static_cast<uInt>(piece->size());
      }
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      status = inflate(&stream, Z_NO_FLUSH);
      // The last test below catches data cut off before its end mark: nothing was made, no input
      // remains and none is left to offer.
      const std::size_t made = out.size() - stream.avail_out;
      // A bomb is stopped at its stated size, which was checked against the bound.
      if ((status != Z_OK && status != Z_STREAM_END) || given + made > entry.size ||
          (made == 0 && status == Z_OK && stream.avail_in == 0 && offered == entry.packed_size)) {
        inflateEnd(&stream);
        return damaged;
      }
      // An empty entry makes no bytes, and `take` is then not called at all.
      if (made > 0) hand(std::string_view(out.data(), made));
    }
    inflateEnd(&stream);
  }
  // A stop asked for by the caller is no fault, and the size and checksum gathered so far may
  // cover just a part.
  if (!wanted) return std::nullopt;
  if (given != entry.size || crc != entry.crc) return damaged;
  return std::nullopt;
}

}  // namespace vellicor

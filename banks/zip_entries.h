#pragma once

// The entries of a ZIP archive, read through its central directory, and one entry's bytes
// inflated piece by piece (zlib's inflate, the same on both systems). The archive is read
// where its bytes lie (ArchiveBytes), a piece at a time, so that memory does not grow with
// it. An archive is outside input: every size and offset is checked against the bytes there
// are, an entry that inflates past its stated size or past the caller's bound is refused, and
// so is one whose checksum is wrong.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banks/archive_bytes.h"

namespace vellicor {

struct ArchiveEntry {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  bool encrypted = false;
  std::uint32_t crc = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t header_offset = 0;
};

// Whether the bytes begin as a ZIP archive's local header or its empty directory.
bool LooksLikeZip(std::string_view first_bytes);

class ZipArchive {
 public:
  // The archive's directory, or why it cannot be read. The bytes must outlive the archive.
  static std::optional<ZipArchive> Open(ArchiveBytes& bytes, std::string& fault);
  // The same over bytes held in memory.
  static std::optional<ZipArchive> Open(std::string_view bytes, std::string& fault);

  const std::vector<ArchiveEntry>& entries() const { return entries_; }
  const ArchiveEntry* Find(std::string_view name) const;
  // Hands the entry's bytes to `take` as they inflate, until it answers false; the fault when
  // they cannot be had whole or would be more than `most` bytes.
  std::optional<std::string> Read(const ArchiveEntry& entry, std::uint64_t most,
                                  const std::function<bool(std::string_view)>& take) const;

 private:
  explicit ZipArchive(ArchiveBytes& bytes) : bytes_(&bytes) {}
  ArchiveBytes* bytes_;
  std::unique_ptr<ArchiveBytes> held_;  // where Open was given the bytes themselves
  std::vector<ArchiveEntry> entries_;
};

}  // namespace vellicor

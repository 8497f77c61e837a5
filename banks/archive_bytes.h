#pragma once

// The bytes of an archive, read where they lie: its directory is at its end and each entry
// where the directory says, so that an archive costs the memory of the pieces read, not of
// its size. The command line's edge reads a file at offsets; tests and fuzz targets hand bytes
// held in memory.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellicor {

class ArchiveBytes {
 public:
  virtual ~ArchiveBytes() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `into` from `offset` (the caller keeps within size()); false when the bytes cannot
  // be had, which the source tells its own way.
  virtual bool ReadAt(std::uint64_t offset, std::span<char> into) = 0;
};

class BytesInMemory : public ArchiveBytes {
 public:
  explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, std::span<char> into) override {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.data() + offset, into.size(), into.data());
    return true;
  }

 private:
  std::string_view bytes_;
};

}  // namespace vellicor

#pragma once

// A workbook that comes through a pipe, kept in a temporary file that no name shows and that
// goes when it is closed or the run ends however it ends, so that the workbook can be read
// where its bytes lie (its directory is at its end) without being held in memory. Bytes past
// the bound are counted, not kept: the reader refuses a workbook larger than that by its size.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "banks/archive_bytes.h"

namespace vellicor {

class SpoolFile : public ArchiveBytes {
 public:
  explicit SpoolFile(std::uint64_t most) : most_(most) {}
  ~SpoolFile() override;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  void Append(std::string_view bytes);
  // Every byte appended, kept or not.
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, std::span<char> into) override;
  // Why the file could not be made, written or read back.
  const std::optional<std::string>& error() const { return error_; }

 private:
  bool Make();
  bool Write(std::string_view bytes);

  std::uint64_t most_;
  std::uint64_t size_ = 0;
  std::uint64_t kept_ = 0;
  std::optional<std::string> error_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace vellicor

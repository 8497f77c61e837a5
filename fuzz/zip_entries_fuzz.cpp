// Any bytes as a ZIP archive, mutated from real workbooks: its directory read or refused, each
// entry inflated whole or refused, never past the bound, and the same bytes every time.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "banks/zip_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string fault;
  const std::optional<vellicor::ZipArchive> archive = vellicor::ZipArchive::Open(bytes, fault);
  if (!archive) return 0;
  constexpr std::uint64_t kMost = 1 << 22;
  for (const vellicor::ArchiveEntry& entry : archive->entries()) {
    std::string first, second;
    const auto read = [&](std::string& into) {
      return archive->Read(entry, kMost, [&](std::string_view piece) {
        into.append(piece);
        if (into.size() > kMost) std::abort();
        return true;
      });
    };
    const std::optional<std::string> a = read(first), b = read(second);
    if (a != b || first != second) {
      std::fprintf(stderr, "the entry %s reads otherwise the second time\n", entry.name.c_str());
      std::abort();
    }
    if (!a && first.size() != entry.size) std::abort();
  }
  return 0;
}

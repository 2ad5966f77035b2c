// Arbitrary bytes opened as a ZIP archive: every entry listed, looked up by name and read, whole
// and in chunks. Reads must respect their caps; errors must be ZipError and nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/zip/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::zip;
  const auto* first = reinterpret_cast<const std::byte*>(data);
  auto bytes = std::make_shared<const std::vector<std::byte>>(first, first + size);
  const Limits limits{.maxMemberBytes = 1 << 20, .maxTotalBytes = 4 << 20, .maxEntries = 4096};
  constexpr std::uint64_t kCap = 256 << 10;
  try {
    auto archive = ZipArchive::fromBytes(bytes, limits);
    const auto entries = archive.entries();
    std::size_t visited = 0;
    for (const auto& entry : entries) {
      if (++visited > 64) break;
      // Every listed name is found, at its own entry or at an earlier one of the same name.
      const auto exact = archive.locate(entry.name, NameMatch::exact);
      if (!exact || *exact > entry.index) std::abort();
      archive.locate(entry.name + "X");
      try {
        if (archive.extract(entry.index, kCap).size() > kCap) std::abort();
      } catch (const ZipError&) {
      }
    }
    if (!entries.empty()) {
      try {
        auto reader = archive.openMember(0, kCap);
        std::byte chunk[509];
        while (reader.read(chunk) != 0) {
        }
        if (reader.bytesRead() > kCap) std::abort();
      } catch (const ZipError&) {
      }
    }
    if (archive.totalBytesRead() > limits.maxTotalBytes) std::abort();
  } catch (const ZipError&) {
  }
  return 0;
}

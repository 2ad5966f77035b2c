#pragma once
// What an open archive and its member readers share. The libzip handle is discarded when the
// last of them lets go, so a reader stays valid after its archive object is closed.

#include <zip.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace vf::zip::detail {

struct ArchiveState {
  zip_t* archive = nullptr;
  std::shared_ptr<const std::vector<std::byte>> bytes;  // the buffer a memory source reads
  std::uint64_t availableBytes = 0;                     // the archive's own size
  std::uint64_t entryCount = 0;
  Limits limits;
  std::uint64_t totalBytesRead = 0;
  // ASCII-lowercased name → first index, built on the first case-insensitive lookup.
  std::optional<std::unordered_map<std::string, std::uint64_t>> foldedNames;

  ArchiveState() = default;
  ArchiveState(const ArchiveState&) = delete;
  ArchiveState& operator=(const ArchiveState&) = delete;
  ~ArchiveState() {
    if (archive != nullptr) zip_discard(archive);
  }
};

// The error kind for a libzip error code.
ZipErrorKind kindOf(int libzipCode);

// libzip's text for a libzip error.
std::string describe(zip_error_t& error);

// The most a member of this compressed size may inflate to under the limits' ratio guard.
std::uint64_t inflateCeiling(const Limits& limits, std::uint64_t compressedSize);

// The error for a member that inflates (or declares it will) past that ceiling.
ZipError inflateRatioError(const std::string& printableName, std::uint64_t size,
                           std::uint64_t compressedSize, const Limits& limits);

// A member name fit for a message: control characters replaced, long names shortened.
std::string printableName(std::string_view name);

}  // namespace vf::zip::detail

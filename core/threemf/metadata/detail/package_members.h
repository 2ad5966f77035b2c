#pragma once
// Reading the slicer members of a 3MF package: each reader opens its own archive over the
// package bytes, and a member that is missing or cannot be read (damaged, encrypted, over its
// cap) counts as absent.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/threemf/metadata/slicer_metadata.h"
#include "platform/zip/zip_archive.h"

namespace vf::threemf::detail {

// Slicer members are small text files (kilobytes to a few megabytes); anything larger is not
// one the slicers wrote. JSON members have a lower cap because the DOM parser needs about
// fourteen bytes of working memory per byte of input.
inline constexpr std::uint64_t kMaxMetadataMemberBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMaxJsonMemberBytes = std::uint64_t{16} << 20;
// All members one reader takes from its archive, together.
inline constexpr std::uint64_t kMaxMetadataBytesPerArchive = std::uint64_t{256} << 20;

// The loader's result, or none when it throws: metadata that cannot be read (out of memory
// included) never fails the load of a model.
template <typename Loader>
auto absentOnFailure(Loader&& loader) noexcept -> decltype(loader()) {
  try {
    return loader();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The archive over the package bytes, or none when they are no readable ZIP archive.
std::optional<zip::ZipArchive> openPackage(const PackageBytes& package);

// The member's bytes by its path with a leading "/", or none.
std::optional<std::string> readMember(zip::ZipArchive& archive, std::string_view path,
                                      std::uint64_t maxBytes = kMaxMetadataMemberBytes);

}  // namespace vf::threemf::detail

/*
 * Opens a package as a ZIP archive under size limits and copies single members out as text,
 * turning exceptions derived from std::exception into an absent result.
 */
#include "core/threemf/metadata/detail/package_members.h"

#include <exception>

namespace vf::threemf::detail {

std::optional<zip::ZipArchive> openPackage(const PackageBytes& package) {
  if (!package) return std::nullopt;
  zip::Limits limits;
  limits.maxMemberBytes = kMaxMetadataMemberBytes;
  limits.maxTotalBytes = kMaxMetadataBytesPerArchive;
  try {
    return zip::ZipArchive::fromBytes(package, limits);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> readMember(zip::ZipArchive& archive, std::string_view path,
                                      std::uint64_t maxBytes) {
  // The archive is searched without the leading slash: "/Metadata/slice_info.config" becomes
  // "Metadata/slice_info.config".
  if (path.starts_with('/')) path.remove_prefix(1);
  try {
    auto bytes = archive.extract(path, maxBytes);
    if (!bytes) return std::nullopt;
    // A member of zero bytes gives an empty string, which is distinct from none.
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vf::threemf::detail

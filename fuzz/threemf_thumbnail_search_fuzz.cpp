// Arbitrary bytes as a 3MF package through the thumbnail search, and as text through its
// relationship, metadata and part-name readers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "core/threemf/model_metadata_pictures.h"
#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/image/decoder.h"
#include "platform/zip/zip_archive.h"

namespace {

using vf::PackageThumbnailExtractor;

// A part name is absolute, without empty, "." or ".." segments, and normalises to itself.
void checkPartName(const std::string& name) {
  const bool wellFormed =
      !name.empty() && name.front() == '/' && (name.size() == 1 || name.back() != '/') &&
      name.find("//") == std::string::npos && name.find("/./") == std::string::npos &&
      name.find("/../") == std::string::npos && !name.ends_with("/..") && !name.ends_with("/.");
  if (!wellFormed || PackageThumbnailExtractor::normalizedPartName(name) != name) std::abort();
}

void searchPackage(const std::uint8_t* data, std::size_t size) {
  const auto* first = reinterpret_cast<const std::byte*>(data);
  const auto bytes = std::make_shared<const std::vector<std::byte>>(first, first + size);
  try {
    auto archive = vf::zip::ZipArchive::fromBytes(bytes, {1 << 20, 8 << 20, 1000});
    const auto found = PackageThumbnailExtractor::embeddedThumbnail(archive);
    if (!found) return;
    checkPartName(found->partName);
    if (!PackageThumbnailExtractor::looksLikeImage(found->bytes)) std::abort();
    (void)vf::image::decodeImage(found->bytes, vf::image::DecodeLimits::thumbnail());
  } catch (const vf::zip::ZipError&) {
    // Not a package, or a member that cannot be read: the search's own failure.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  searchPackage(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto relationships = vf::threemf::parsePackageRelationships(text);
  for (const auto& relationship : relationships) {
    if (auto name = PackageThumbnailExtractor::resolvePartName(relationship.target, std::nullopt)) {
      checkPartName(*name);
    }
  }
  const auto metadata = vf::threemf::parseModelMetadata(text);
  for (const std::string& name : vf::threemf::metadataPictureNames(metadata, "/3D/3dmodel.model"))
    checkPartName(name);
  checkPartName(PackageThumbnailExtractor::normalizedPartName(text));
  if (auto name = PackageThumbnailExtractor::resolvePartName(text, "/3D/Objects/object_1.model")) {
    checkPartName(*name);
  }
  return 0;
}

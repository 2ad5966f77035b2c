// The search for a picture inside a 3MF package.
#include <array>
#include <set>

#include "core/threemf/model_metadata_pictures.h"
#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/text/unicode.h"
#include "platform/zip/zip_archive.h"

namespace vf {
namespace {

constexpr std::string_view kRootRelationshipsPart = "/_rels/.rels";

// The members slicers write their pictures to, tried after everything the package names.
constexpr std::array<std::string_view, 7> kFallbackThumbnailMembers = {
    "/Auxiliaries/.thumbnails/thumbnail_3mf.png",
    "/Auxiliaries/.thumbnails/thumbnail_middle.png",
    "/Auxiliaries/.thumbnails/thumbnail_small.png",
    "/Metadata/plate_1.png",
    "/Metadata/plate_1_small.png",
    "/Metadata/top_1.png",
    "/Metadata/plate_no_light_1.png",
};

// Caps for one search. The relationships are a few hundred bytes in practice; a picture of
// the largest size the decoder accepts stays well below its cap even uncompressed.
constexpr std::uint64_t kMaxRelationshipsBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{64} << 20;
const zip::Limits kSearchLimits{kMaxPictureBytes, std::uint64_t{512} << 20, 1'000'000};

std::optional<std::vector<std::byte>> readPart(zip::ZipArchive& package, std::string_view name,
                                               std::uint64_t maxBytes) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return package.extract(name, maxBytes);
}

// Reads candidates in turn, each distinct part name once.
class CandidateWalk {
 public:
  explicit CandidateWalk(zip::ZipArchive& package) : package_(package) {}

  // The candidate as the found picture, or none when it was seen before, is absent or holds
  // no image. Throws zip::ZipError when it cannot be read.
  std::optional<EmbeddedThumbnail> tryCandidate(std::string_view partName) {
    std::string name = PackageThumbnailExtractor::normalizedPartName(partName);
    if (!seen_.insert(name).second) return std::nullopt;
    auto bytes = readPart(package_, name, kMaxPictureBytes);
    if (!bytes || !PackageThumbnailExtractor::looksLikeImage(*bytes)) return std::nullopt;
    return EmbeddedThumbnail{std::move(name), std::move(*bytes)};
  }

 private:
  zip::ZipArchive& package_;
  std::set<std::string> seen_;
};

// The pictures the start part's metadata name. A start part that cannot be read gives none,
// so that a damaged or oversized model never costs the package its other pictures.
std::vector<std::string> startPartPictureNames(
    zip::ZipArchive& package, const std::vector<threemf::PackageRelationship>& relationships) {
  const auto startPart = PackageThumbnailExtractor::resolvePartName(
      threemf::relationshipTarget(threemf::kStartPartRelationshipType, relationships),
      std::nullopt);
  if (!startPart) return {};
  std::optional<std::string> head;
  try {
    head = threemf::readModelHead(package, *startPart);
  } catch (const zip::ZipError&) {
    return {};
  }
  if (!head) return {};
  return threemf::metadataPictureNames(threemf::parseModelMetadata(*head), *startPart);
}

}  // namespace

std::optional<EmbeddedThumbnail> PackageThumbnailExtractor::embeddedThumbnail(const Url& in) {
  if (!in.isFileURL() || text::toLowerASCII(in.pathExtension()) != "3mf") return std::nullopt;
  // The archive is released when it goes out of scope, on every way out.
  zip::ZipArchive package = zip::ZipArchive::fromFile(in.path(), kSearchLimits);
  return embeddedThumbnail(package);
}

std::optional<EmbeddedThumbnail> PackageThumbnailExtractor::embeddedThumbnail(
    zip::ZipArchive& package) {
  const auto relationshipsPart = readPart(package, kRootRelationshipsPart, kMaxRelationshipsBytes);
  if (!relationshipsPart) return std::nullopt;
  const auto relationships = threemf::parsePackageRelationships(std::string_view(
      reinterpret_cast<const char*>(relationshipsPart->data()), relationshipsPart->size()));

  CandidateWalk walk(package);
  for (const std::string_view type :
       {threemf::kThumbnailRelationshipType, threemf::kCoverThumbnailMiddleRelationshipType,
        threemf::kCoverThumbnailSmallRelationshipType}) {
    if (const auto name =
            resolvePartName(threemf::relationshipTarget(type, relationships), std::nullopt)) {
      if (auto found = walk.tryCandidate(*name)) return found;
    }
  }
  // The start part is read only now that the relationships gave no picture.
  for (const std::string& name : startPartPictureNames(package, relationships)) {
    if (auto found = walk.tryCandidate(name)) return found;
  }
  for (const std::string_view name : kFallbackThumbnailMembers) {
    if (auto found = walk.tryCandidate(name)) return found;
  }
  return std::nullopt;
}

std::optional<bool> PackageThumbnailExtractor::isMetadataThumbnail(const Url& in) {
  const auto found = embeddedThumbnail(in);
  if (!found) return std::nullopt;
  return isMetadataPartName(found->partName);
}

bool PackageThumbnailExtractor::looksLikeImage(std::span<const std::byte> bytes) {
  const auto startsWith = [&](std::size_t offset, std::string_view signature) {
    if (bytes.size() < offset + signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i) {
      if (bytes[offset + i] != static_cast<std::byte>(signature[i])) return false;
    }
    return true;
  };
  if (bytes.empty()) return false;
  if (startsWith(0, "\x89PNG")) return true;
  if (startsWith(0, "\xFF\xD8\xFF")) return true;
  if (startsWith(0, "GIF8")) return true;
  if (bytes.size() < 12) return false;
  return startsWith(0, "RIFF") && startsWith(8, "WEBP");
}

}  // namespace vf

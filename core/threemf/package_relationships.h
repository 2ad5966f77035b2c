#pragma once
// The package's root relationships as the thumbnail search reads them: every "Relationship"
// element with both a "Type" and a "Target", in document order, names compared as written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vf::threemf {

// The relationship types that may point at a package picture or at the start part.
inline constexpr std::string_view kThumbnailRelationshipType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
inline constexpr std::string_view kCoverThumbnailMiddleRelationshipType =
    "http://schemas.bambulab.com/package/2021/cover-thumbnail-middle";
inline constexpr std::string_view kCoverThumbnailSmallRelationshipType =
    "http://schemas.bambulab.com/package/2021/cover-thumbnail-small";
inline constexpr std::string_view kStartPartRelationshipType =
    "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

struct PackageRelationship {
  std::string type;    // the type URI as written
  std::string target;  // the target as written

  friend bool operator==(const PackageRelationship&, const PackageRelationship&) = default;
};

// The relationships of the document. A document that breaks off keeps those read before the
// break; one that is no XML at all gives none.
std::vector<PackageRelationship> parsePackageRelationships(std::string_view document);

// The target of the first relationship whose type equals `type` exactly, or none.
std::optional<std::string> relationshipTarget(std::string_view type,
                                              const std::vector<PackageRelationship>& in);

}  // namespace vf::threemf

#pragma once
// Reads a 3MF package held in memory: finds the root model part through the package
// relationships, reads it and every model part its build reaches through production paths,
// and flattens each build item's component tree into the meshes it shows.
//
// Every package is untrusted: part sizes, component trees and mesh sizes are bounded by
// ReaderLimits, and a breach ends the load with a ModelError that says what and where.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/threemf/package/model.h"
#include "core/threemf/package/model_error.h"

namespace vf::zip {
class ZipArchive;
}

namespace vf::threemf {

struct ReaderLimits {
  // Inflated bytes of one model part, and of all model parts together.
  std::uint64_t maxPartBytes = std::uint64_t{2} << 30;
  std::uint64_t maxTotalPartBytes = std::uint64_t{4} << 30;
  // Inflated bytes of the package relationships.
  std::uint64_t maxRelationshipBytes = std::uint64_t{64} << 20;
  // Model parts loaded in all.
  std::size_t maxParts = 10'000;
  // Component levels below a build item's object.
  int maxComponentDepth = 64;
  // Object references followed while flattening all build items (inner ones included).
  std::uint64_t maxComponentReferences = 1'000'000;
  // Transforms stored over all flattened components.
  std::uint64_t maxStoredTransforms = 2'000'000;
};

// The part name of the root model: the target of the first package relationship of the 3MF
// model type, else "/3D/3dmodel.model".
inline constexpr std::string_view kDefaultRootModelPart = "/3D/3dmodel.model";
inline constexpr std::string_view kPackageRelationshipsPart = "/_rels/.rels";
inline constexpr std::string_view kModelRelationshipType =
    "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

// Loads the model of the package. Throws ModelError.
Model loadModel(const std::shared_ptr<const std::vector<std::byte>>& package,
                const ReaderLimits& limits = {});

// The bytes of the part (a leading "/" is optional), at most maxBytes; none when the package
// has no such member. Throws zip::ZipError when the member cannot be read or is too large.
std::optional<std::vector<std::byte>> readMember(zip::ZipArchive& archive,
                                                 std::string_view partName, std::uint64_t maxBytes);

// The absolute part name that `target` names relative to the part `source` ("/" for the
// package root): backslashes read as slashes, "." and ".." resolved, empty segments dropped.
// None for an external target (one containing "://") or one that leaves the package root.
std::optional<std::string> resolvePartName(std::string_view target, std::string_view source);

}  // namespace vf::threemf

#pragma once
// Flattens the build: every build item's object tree, followed depth first in document order,
// becomes the list of meshes it shows with the transforms on the way down. The trees are
// untrusted: cycles, too deep a nesting and too many references end with a ModelError.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/model.h"
#include "core/threemf/package/package_reader.h"

namespace vf::threemf::detail {

struct LoadedParts {
  // parts[0] is the root part.
  std::vector<PartContent> parts;
  // The index of each part's first mesh among the meshes of all parts.
  std::vector<std::size_t> meshOffsets;
  // The index of the loaded part with this name; none when it is not loaded.
  std::function<std::optional<std::size_t>(const std::string&)> partIndex;
};

// The build items of the root part, flattened. Throws ModelError.
std::vector<BuildItem> flattenBuild(const LoadedParts& loaded, const ReaderLimits& limits);

// The object that a reference from part `fromPart` names, with the part that holds it.
// Throws ModelError naming `fromPart` and the reference's line when there is none.
std::pair<std::size_t, const ObjectDefinition*> resolveReference(const LoadedParts& loaded,
                                                                 std::size_t fromPart,
                                                                 const ObjectReference& reference);

}  // namespace vf::threemf::detail

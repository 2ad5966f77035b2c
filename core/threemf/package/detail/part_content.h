#pragma once
// What one model part holds, as read, before the component trees are flattened.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/threemf/package/detail/mesh_body_scanner.h"
#include "core/threemf/package/model.h"

namespace vf::threemf::detail {

// A build item's or a component's reference to an object.
struct ObjectReference {
  std::int64_t objectID = 0;
  std::optional<TransformRows> transform;
  // The part that holds the object, when the reference names one ("p:path"); absolute.
  std::optional<std::string> partName;
  std::uint64_t line = 0;
};

struct ObjectDefinition {
  std::int64_t id = 0;
  std::optional<std::int64_t> propertyGroupID;
  std::optional<std::int64_t> propertyIndex;
  std::string name;
  std::string partNumber;
  // Index into the part's meshes, for an object with a mesh.
  std::optional<std::size_t> meshIndex;
  std::vector<ObjectReference> components;
  std::uint64_t line = 0;
};

struct BuildItemReference {
  ObjectReference object;
  std::string partNumber;
};

struct PartContent {
  std::string name;  // absolute part name
  Resources resources;
  std::unordered_map<std::int64_t, ObjectDefinition> objects;
  std::vector<Mesh> meshes;
  // The build, read for the root part only.
  std::vector<BuildItemReference> buildItems;
};

// Reads a model part's XML. The bytes are parsed in place (and changed). `partIndex` is
// recorded on the meshes; `split` says which mesh lists are parsed apart. Throws ModelError.
PartContent readModelPart(std::vector<std::byte>& bytes, const std::string& partName,
                          std::size_t partIndex, bool readBuild, const SplitOptions& split = {});

// Writes the next bytes of a part into the span and answers how many; 0 at the end.
using PartSource = std::function<std::size_t(std::span<char>)>;

// The same read over a part that streams in (an inflating ZIP member), without ever holding its
// whole text: the large lists are read in runs on the pool as they arrive. `read(size)` is
// called once the part has been read to its end, before anything in it is reported. Answers
// none when the text needs a read of the whole (it is not one the list scan follows, or a
// list needs the namespaces in force): the caller reads the part again with readModelPart.
std::optional<PartContent> readStreamedModelPart(const PartSource& source,
                                                 const std::function<void(std::uint64_t)>& read,
                                                 const std::string& partName, std::size_t partIndex,
                                                 bool readBuild, const SplitOptions& split = {});

}  // namespace vf::threemf::detail

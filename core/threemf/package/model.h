#pragma once
// The 3MF model as the scene builder reads it: the meshes of every model part the build
// reaches, the root model's build items with their component trees flattened, and each part's
// property resources (colour groups and base materials) by id.
//
// Vertices are kept as 32-bit floats: every consumer rounds the file's numbers to floats, and
// rounding once at read time gives the same values. Triangle property references are kept as
// written, to be resolved against the resources of the part that holds the mesh.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "core/viewer/transform_helpers.h"

namespace vf::threemf {

// A vertex index stored for a triangle whose index lies outside its mesh's vertices.
inline constexpr std::uint32_t kInvalidVertexIndex = 0xFFFFFFFFu;

struct ColorRGBA8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const ColorRGBA8&, const ColorRGBA8&) = default;
};

struct Triangle {
  std::uint32_t v1 = 0;
  std::uint32_t v2 = 0;
  std::uint32_t v3 = 0;

  // True when all three indices name vertices of the mesh.
  bool isValid() const {
    return v1 != kInvalidVertexIndex && v2 != kInvalidVertexIndex && v3 != kInvalidVertexIndex;
  }
};

// A triangle's own property reference: "pid" and the first property index "p1".
struct TriangleProperties {
  std::optional<std::int64_t> pid;
  std::optional<std::int64_t> p1;
  friend bool operator==(const TriangleProperties&, const TriangleProperties&) = default;
};

struct BoundingBox3f {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool valid = false;  // false for a mesh without vertices
};

struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<Triangle> triangles;
  // Empty when no triangle has a property reference; otherwise one entry per triangle.
  std::vector<TriangleProperties> triangleProperties;
  // The box of all vertices, computed while reading.
  BoundingBox3f bounds;
  // The model part that holds the mesh; its properties name that part's resources.
  std::size_t partIndex = 0;
  // The id of the mesh's object within its part.
  std::int64_t objectID = 0;

  bool hasTriangleProperties() const { return !triangleProperties.empty(); }
};

// One mesh reached from a build item through its component tree.
struct Component {
  std::int64_t meshIndex = -1;
  // The build item's own transform first, then each component level from the outside in;
  // absent transforms are left out.
  std::vector<TransformRows> transforms;
  // The mesh object's own property reference ("pid" and "pindex").
  std::optional<std::int64_t> propertyGroupID;
  std::optional<std::int64_t> propertyIndex;
  // The mesh object's "name" and "partnumber".
  std::string name;
  std::string partNumber;
};

struct BuildItem {
  std::int64_t objectID = 0;
  std::optional<TransformRows> transform;
  std::string partNumber;
  // Every mesh reached from the item's object, depth first in document order.
  std::vector<Component> components;
};

struct ColorGroup {
  // A colour whose text does not parse keeps its place as no colour.
  std::vector<std::optional<ColorRGBA8>> colors;
};

struct BaseMaterial {
  std::string name;
  std::optional<ColorRGBA8> displayColor;
};

struct BaseMaterialGroup {
  std::vector<BaseMaterial> materials;
};

// A property resource of another kind (texture groups, composites, multi-properties, …),
// kept so that a reference to it is known to resolve to no colour.
struct OtherResource {
  std::string kind;  // the element's local name, e.g. "texture2dgroup"
};

using PropertyResource = std::variant<ColorGroup, BaseMaterialGroup, OtherResource>;

// The property resources of one model part, by id.
struct Resources {
  std::unordered_map<std::int64_t, PropertyResource> byID;

  // The resource with this id, or null.
  const PropertyResource* find(std::int64_t id) const {
    const auto found = byID.find(id);
    return found == byID.end() ? nullptr : &found->second;
  }
};

struct ModelPart {
  std::string name;  // the part name with a leading "/", e.g. "/3D/3dmodel.model"
  Resources resources;
};

struct Model {
  // The root model's build items, in document order.
  std::vector<BuildItem> buildItems;
  // The meshes of all loaded parts: part by part, each in document order.
  std::vector<Mesh> meshes;
  // parts[0] is the root model part.
  std::vector<ModelPart> parts;

  // The resources of the root model part.
  const Resources& rootResources() const { return parts.front().resources; }
  // The resources against which the properties of this mesh resolve.
  const Resources& resourcesOf(const Mesh& mesh) const {
    return parts.at(mesh.partIndex).resources;
  }
  // The number of components of all build items together.
  std::size_t componentCount() const;
};

}  // namespace vf::threemf

#pragma once
// Geometry preparation of the 3MF scene: each component of the build becomes an object-colour
// geometry (one colour for the whole mesh) and a full-colour geometry (triangles grouped by
// their resolved property colour), packed as the scene's vertex and index buffers.
//
// Buffers are shared, never copied per component: every component of a mesh uses the mesh's
// one vertex buffer, and the index buffers of a mesh are made once per distinct colouring.
// What a build displays is bounded by a DisplayBudget.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "core/threemf/metadata/slicer_metadata.h"
#include "core/threemf/package/model.h"
#include "core/viewer/color_mode.h"
#include "platform/base/color.h"
#include "platform/scene/geometry.h"

namespace vf::threemf {

struct RGBAKey {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const RGBAKey&, const RGBAKey&) = default;
  std::uint32_t packed() const {
    return std::uint32_t{r} << 24 | std::uint32_t{g} << 16 | std::uint32_t{b} << 8 | a;
  }
};

struct PropertyLookupKey {
  std::optional<std::int64_t> propertyGroupID;
  std::optional<std::int64_t> propertyIndex;
  friend bool operator==(const PropertyLookupKey&, const PropertyLookupKey&) = default;
};

struct ComponentBuildJob {
  std::int64_t sequence = 0;
  std::int64_t objectID = 0;
  // The component's position among its build item's components.
  std::int64_t componentIndex = 0;
  // Into the model the jobs are prepared from.
  const Component* component = nullptr;
  glm::vec2 plateOffset{0.0f};
};

struct PreparedGeometryElement {
  // Three 32-bit vertex indices per triangle, in the platform's byte order.
  std::shared_ptr<const scene::ByteBuffer> indexData;
  std::int64_t primitiveCount = 0;
  RGBAKey colorKey;
};

struct PreparedGeometryData {
  // x, y, z as 32-bit floats per vertex: all of the mesh's vertices, in its order.
  std::shared_ptr<const scene::ByteBuffer> vertexData;
  std::int64_t vectorCount = 0;
  std::vector<PreparedGeometryElement> elements;
  // The box of all vertices.
  scene::BoundingBox bounds;
};

struct PreparedComponent {
  std::int64_t sequence = 0;
  std::int64_t objectID = 0;
  glm::mat4 nodeTransform{1.0f};
  PreparedGeometryData objectColorGeometryData;
  PreparedGeometryData fullColorGeometryData;
};

// How much one build may display. Past it, preparation fails with a ModelError.
struct DisplayBudget {
  // Triangles over all components, a mesh counted once per component that shows it.
  std::uint64_t maxDisplayedTriangles = 1'000'000'000;
  // Bytes of the distinct vertex and index buffers.
  std::uint64_t maxBufferBytes = std::uint64_t{8} << 30;
  // Components shown (each instance of a mesh is one node of the scene).
  std::uint64_t maxDisplayedComponents = 100'000;
};

// One prepared component per job that has geometry, ascending by sequence. Prints the
// "geometryPrep starting N jobs" line (when there are jobs) and the "prepareComponents"
// timing. Throws ModelError past the budget.
std::vector<PreparedComponent> prepareComponents(
    const std::vector<ComponentBuildJob>& jobs, const Model& model,
    const std::optional<PlateRenderData>& plateRenderData, const DisplayBudget& budget = {});

// The colour of a component before any 3MF property: system teal in object-colour mode; in
// full-colour mode the slicer's colour of the component's part or object, else teal.
Color baseColor(std::int64_t objectID, std::int64_t componentIndex,
                const std::optional<PlateRenderData>& plateRenderData, ColorMode mode);

// Channels × 255, rounded half away from zero, clamped to 0–255.
RGBAKey rgbaKey(const Color& color);

// The colour a property reference names in a colour group or base material group of the
// resources; none when either half is absent or it names nothing with a colour.
std::optional<RGBAKey> propertyColor(std::optional<std::int64_t> groupID,
                                     std::optional<std::int64_t> index, const Resources& resources);

// The mesh's vertices as packed 32-bit floats.
std::shared_ptr<const scene::ByteBuffer> vertexData(const Mesh& mesh);

// The full-colour geometry of a mesh whose object has the property reference (groupID, index):
// one element per resolved colour in order of first appearance, triangles with an index outside
// the mesh left out, unresolvable triangles in `defaultColor`. None for a mesh without vertices
// or triangles, or without a valid triangle. `vertices` is the mesh's vertex buffer.
std::optional<PreparedGeometryData> fullColorGeometryData(
    const Mesh& mesh, std::optional<std::int64_t> groupID, std::optional<std::int64_t> index,
    const Resources& resources, RGBAKey defaultColor,
    std::shared_ptr<const scene::ByteBuffer> vertices = nullptr);

// Scene geometry objects made from prepared data. A cache shared over one scene makes equal
// buffers into one geometry source or element, so the renderer uploads each buffer once.
class GeometryCache {
 public:
  std::shared_ptr<const scene::GeometrySource> source(const PreparedGeometryData& data);
  std::shared_ptr<scene::GeometryElement> element(const PreparedGeometryElement& element);
  // The geometry already made from the same buffers in the same colours, if any.
  std::shared_ptr<scene::Geometry>& geometry(const PreparedGeometryData& data);

 private:
  std::map<std::vector<std::uintptr_t>, std::shared_ptr<scene::Geometry>> geometries_;
  std::unordered_map<const scene::ByteBuffer*, std::shared_ptr<const scene::GeometrySource>>
      sources_;
  std::unordered_map<const scene::ByteBuffer*, std::shared_ptr<scene::GeometryElement>> elements_;
};

// The geometry: one vertex source, one triangle element per prepared element and one Blinn,
// double-sided material per element in its colour. Components showing the same mesh in the
// same colours share one geometry (instances cost a node, not a geometry).
std::shared_ptr<scene::Geometry> makeGeometry(const PreparedGeometryData& data,
                                              GeometryCache& cache);

}  // namespace vf::threemf

#pragma once
// The asset tree the STL and OBJ readers produce and the loaders turn into scenes: top-level
// objects (name, optional transform, children, optional mesh); meshes with named vertex
// attributes and submeshes of indices. Buffers are immutable and shared, so a loader can hand
// them to the scene graph without copying.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace vf::asset {

using ByteBuffer = std::vector<std::byte>;
using SharedBytes = std::shared_ptr<const ByteBuffer>;

// Names of the vertex attributes the readers fill.
inline constexpr std::string_view vertexAttributePosition = "position";  // float3
inline constexpr std::string_view vertexAttributeNormal = "normal";      // float3
inline constexpr std::string_view vertexAttributeTexcoord = "texcoord";  // float2

enum class VertexFormat { float2, float3 };

// 8 for float2, 12 for float3.
std::size_t byteSize(VertexFormat format);

// Where an attribute's values lie: vertex i starts at start + i * stride.
struct VertexAttributeData {
  const std::byte* start = nullptr;
  std::size_t stride = 0;
};

// One named attribute: vertex i is `format` at buffer->data() + offset + i * stride.
struct VertexAttribute {
  std::string name;
  VertexFormat format = VertexFormat::float3;
  SharedBytes buffer;
  std::size_t offset = 0;
  std::size_t stride = 0;
};

enum class GeometryType { points, lines, triangles, triangleStrips, quads, variableTopology };
enum class IndexType { uint8, uint16, uint32 };

// 1, 2 or 4.
std::size_t bytesPerIndex(IndexType type);

// The smallest index type that can address `vertexCount` vertices.
IndexType smallestIndexType(std::size_t vertexCount);

// Indices of one kind of primitive, in native byte order, with the material name the file
// gave them (empty when none).
class Submesh {
 public:
  // Throws std::invalid_argument when `indexData` holds fewer than indexCount indices.
  Submesh(GeometryType geometryType, IndexType indexType, std::size_t indexCount,
          SharedBytes indexData, std::string materialName = {});

  // The indices stored in `indexType`; throws std::invalid_argument when one does not fit.
  static Submesh fromIndices(GeometryType geometryType, IndexType indexType,
                             std::span<const std::uint32_t> indices, std::string materialName = {});
  // 0, 1, …, indexCount - 1, stored nowhere; the index type is the smallest that would hold
  // them.
  static Submesh sequential(GeometryType geometryType, std::size_t indexCount,
                            std::string materialName = {});

  GeometryType geometryType() const { return geometryType_; }
  IndexType indexType() const { return indexType_; }
  std::size_t indexCount() const { return indexCount_; }
  const std::string& materialName() const { return materialName_; }

  // True when index i is i for every i, with no index data (see sequential()).
  bool isSequential() const { return sequential_; }
  // indexCount() * bytesPerIndex(indexType()) bytes; none for a sequential submesh.
  std::span<const std::byte> indexData() const;
  // The shared buffer behind indexData(); the indices start at its first byte. Null for a
  // sequential submesh.
  const SharedBytes& indexBuffer() const { return indexBuffer_; }
  // Index i, widened; i must be below indexCount().
  std::uint32_t index(std::size_t i) const;
  // The largest index (found once, when the submesh is made), or none when it is empty.
  std::optional<std::uint32_t> maximumIndex() const { return maximumIndex_; }

 private:
  Submesh(GeometryType geometryType, IndexType indexType, std::size_t indexCount,
          SharedBytes indexData, std::string materialName, std::optional<std::uint32_t> maximum);

  GeometryType geometryType_;
  IndexType indexType_;
  std::size_t indexCount_;
  SharedBytes indexBuffer_;
  std::string materialName_;
  std::optional<std::uint32_t> maximumIndex_;
  bool sequential_ = false;
};

// Vertices with named attributes, and the submeshes that index them. Every attribute covers
// every vertex and every index is below vertexCount(); the setters refuse anything else, so
// readers of a mesh never need to check bounds.
class Mesh {
 public:
  explicit Mesh(std::size_t vertexCount = 0) : vertexCount_(vertexCount) {}

  std::size_t vertexCount() const { return vertexCount_; }

  // Adds the attribute, replacing one of the same name. Throws std::invalid_argument when
  // the stride is shorter than the format or the buffer ends before the last vertex.
  void setVertexAttribute(VertexAttribute attribute);
  // A packed attribute (stride = byteSize(format)) from its bytes.
  void setVertexAttribute(std::string_view name, VertexFormat format, ByteBuffer packed);

  // The attribute's data when the mesh has it in exactly that format, else none.
  std::optional<VertexAttributeData> vertexAttributeData(std::string_view name,
                                                         VertexFormat format) const;
  // The attribute itself (buffer, offset, stride), or null.
  const VertexAttribute* vertexAttribute(std::string_view name) const;
  const std::vector<VertexAttribute>& vertexAttributes() const { return attributes_; }

  // Throws std::invalid_argument when an index is not below vertexCount().
  void addSubmesh(Submesh submesh);
  const std::vector<Submesh>& submeshes() const { return submeshes_; }

  // The corners of the box of the finite positions, when a reader worked them out while it
  // wrote the positions (saving consumers a pass over them): each comparison keeps the value
  // seen first on a tie, so signed zeros come out as one in-order pass gives them. Setting the
  // "position" attribute again forgets them.
  struct PositionBounds {
    glm::vec3 min;
    glm::vec3 max;
  };
  void setPositionBounds(std::optional<PositionBounds> bounds) { positionBounds_ = bounds; }
  const std::optional<PositionBounds>& positionBounds() const { return positionBounds_; }

 private:
  std::size_t vertexCount_;
  std::vector<VertexAttribute> attributes_;
  std::optional<PositionBounds> positionBounds_;
  std::vector<Submesh> submeshes_;
};

// A node of the tree. `transform` is column-major and relative to the parent.
struct MeshObject {
  std::string name;
  std::optional<glm::mat4> transform;
  std::optional<Mesh> mesh;
  std::vector<MeshObject> children;
};

// What a reader found. `warnings` say what was repaired or left out of a damaged file
// (one sentence each), for the log; they never stop a load.
struct MeshAsset {
  std::vector<MeshObject> objects;
  std::vector<std::string> warnings;
};

// Computes normals into the "normal" attribute (replacing any), from the triangles and
// triangle strips of the mesh. A corner's normal is the area-weighted sum of the faces around
// its position whose unit normals have a dot product greater than `creaseThreshold` with its
// own face's (its own face always counts): 0 smooths across angles under 90°, 1 gives facets.
// A vertex whose corners get different normals is split, so the mesh may gain vertices.
// Vertices outside any triangle get (0, 0, 1). A mesh without float3 positions is unchanged.
void addNormals(Mesh& mesh, float creaseThreshold);

}  // namespace vf::asset

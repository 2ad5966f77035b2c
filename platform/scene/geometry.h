#pragma once
// Geometry: vertex data (sources), index data (elements) and materials, shared by reference.
// Sources and elements are immutable once built (the renderer caches their GPU buffers by id);
// a geometry's material list may be replaced.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace vf::scene {

class Material;

using ByteBuffer = std::vector<std::byte>;

enum class Semantic { vertex, normal, color, texcoord };

// One attribute stream: `vectorCount` vectors of `componentsPerVector` components of
// `bytesPerComponent` bytes each, starting at `dataOffset` and `dataStride` bytes apart.
class GeometrySource {
 public:
  // Throws std::invalid_argument when the layout is unsupported or `data` is too short for
  // it. A stride of 0 means packed vectors; dataStride() then reports the packed stride.
  GeometrySource(std::shared_ptr<const ByteBuffer> data, Semantic semantic,
                 std::int64_t vectorCount, bool floatComponents, int componentsPerVector,
                 int bytesPerComponent, std::int64_t dataOffset, std::int64_t dataStride);

  // Packed float sources (stride = components * 4).
  static std::shared_ptr<GeometrySource> vertices(std::span<const Vec3> positions);
  static std::shared_ptr<GeometrySource> normals(std::span<const Vec3> normals);
  static std::shared_ptr<GeometrySource> colors(std::span<const Vec4> colors);
  static std::shared_ptr<GeometrySource> texcoords(std::span<const Vec2> coordinates);

  Semantic semantic() const { return semantic_; }
  std::int64_t vectorCount() const { return vectorCount_; }
  bool floatComponents() const { return floatComponents_; }
  int componentsPerVector() const { return componentsPerVector_; }
  int bytesPerComponent() const { return bytesPerComponent_; }
  std::int64_t dataOffset() const { return dataOffset_; }
  std::int64_t dataStride() const { return dataStride_; }
  const std::shared_ptr<const ByteBuffer>& data() const { return data_; }

  // Vector i widened to four floats (missing components 0, alpha 1 for colours);
  // handles float and unsigned-integer components of 1, 2 or 4 bytes. Integer colour
  // components are normalised to [0, 1]; other integer components keep their value.
  // Throws std::out_of_range for i outside [0, vectorCount).
  Vec4 vector(std::int64_t i) const;

  // Unique per source, for caches keyed by source.
  std::uint64_t id() const { return id_; }

 private:
  std::shared_ptr<const ByteBuffer> data_;
  Semantic semantic_;
  std::int64_t vectorCount_;
  bool floatComponents_;
  int componentsPerVector_;
  int bytesPerComponent_;
  std::int64_t dataOffset_;
  std::int64_t dataStride_;
  std::uint64_t id_;
};

enum class PrimitiveType { triangles, triangleStrip, line, point, polygon };

// Indices of one kind of primitive. `polygon` data starts with `primitiveCount` vertex counts
// (one per polygon) followed by the indices, as in the platform this stands in for.
class GeometryElement {
 public:
  // Throws std::invalid_argument when `data` is shorter than the primitives need.
  GeometryElement(std::shared_ptr<const ByteBuffer> data, PrimitiveType type,
                  std::int64_t primitiveCount, int bytesPerIndex);

  // 32-bit indices; the primitive count follows from the type (triangles: size/3, line: size/2,
  // strip: size-2, point: size; polygon: all indices form one polygon).
  static std::shared_ptr<GeometryElement> fromIndices(std::span<const std::uint32_t> indices,
                                                      PrimitiveType type);
  // `count` points 0..count-1 without index storage (drawn as a plain array).
  static std::shared_ptr<GeometryElement> sequentialPoints(std::int64_t count);
  // `primitiveCount` primitives over vertices 0, 1, … in order, without index storage (drawn
  // as a plain array). Throws std::invalid_argument for a negative count or polygons, whose
  // vertex counts need storage.
  static std::shared_ptr<GeometryElement> sequential(PrimitiveType type,
                                                     std::int64_t primitiveCount);

  PrimitiveType primitiveType() const { return type_; }
  std::int64_t primitiveCount() const { return primitiveCount_; }
  int bytesPerIndex() const { return bytesPerIndex_; }
  // Null for a sequential element.
  const std::shared_ptr<const ByteBuffer>& data() const { return data_; }
  bool isSequential() const { return data_ == nullptr; }

  // Number of indices the primitives use (excluding a polygon element's count prefix).
  std::int64_t indexCount() const { return indexCount_; }
  std::uint32_t index(std::int64_t i) const;

  // Point rendering: size in scene units, clamped on screen to the radius range (pixels).
  double pointSize = 1.0;
  double minimumPointScreenSpaceRadius = 0.0;
  double maximumPointScreenSpaceRadius = 1.0;

  std::uint64_t id() const { return id_; }

 private:
  std::shared_ptr<const ByteBuffer> data_;
  PrimitiveType type_;
  std::int64_t primitiveCount_;
  int bytesPerIndex_;
  std::int64_t indexCount_;
  std::uint64_t id_;
};

class Geometry {
 public:
  Geometry(std::vector<std::shared_ptr<const GeometrySource>> sources,
           std::vector<std::shared_ptr<GeometryElement>> elements);
  virtual ~Geometry() = default;

  static std::shared_ptr<Geometry> make(std::vector<std::shared_ptr<const GeometrySource>> sources,
                                        std::vector<std::shared_ptr<GeometryElement>> elements);

  std::string name;

  const std::vector<std::shared_ptr<const GeometrySource>>& sources() const { return sources_; }
  std::vector<std::shared_ptr<const GeometrySource>> sources(Semantic semantic) const;
  // The first source of the semantic, or null.
  std::shared_ptr<const GeometrySource> source(Semantic semantic) const;
  const std::vector<std::shared_ptr<GeometryElement>>& elements() const { return elements_; }

  // Element i is drawn with materials[i % materials.size()]; no materials draws the default
  // material (white, Blinn).
  std::vector<std::shared_ptr<Material>> materials;
  std::shared_ptr<Material> firstMaterial() const;

  // Box of the vertex source (vertices with a non-finite component skipped), computed once.
  const BoundingBox& boundingBox() const;
  // Replaces the computed box, for geometry whose extent is not its vertices' (text reports
  // its line box). Call while building, before the geometry is shared.
  void setBoundingBox(const BoundingBox& box);

  std::uint64_t id() const { return id_; }

 private:
  std::vector<std::shared_ptr<const GeometrySource>> sources_;
  std::vector<std::shared_ptr<GeometryElement>> elements_;
  mutable BoundingBox bounds_;
  mutable std::once_flag boundsOnce_;
  std::uint64_t id_;
};

}  // namespace vf::scene

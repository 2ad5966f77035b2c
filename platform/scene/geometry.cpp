/*
 * Validates and stores vertex streams and index lists over shared byte buffers, and reads them
 * back as floats and integers. The constructors check widths, counts and lengths against the
 * buffer, so the readers need only a range check before touching raw memory. Factories that take
 * caller data copy it into a new buffer and go through those same constructors; a sequential
 * element drops its buffer and computes its indices. A geometry joins sources and elements and
 * derives its bounding box from the first vertex source on first request.
 */
#include "platform/scene/geometry.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/scene/material.h"

namespace vf::scene {

namespace {

// Ids start at 1 and are shared out among sources, elements and geometries, so no two of these
// objects have the same one. Relaxed order is enough because only the atomic increment matters; no
// other data is published through the counter.
std::uint64_t nextId() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Replaces null data in the constructors so that they can call size() and data() without a check.
const std::shared_ptr<const ByteBuffer>& emptyBuffer() {
  static const auto empty = std::make_shared<const ByteBuffer>();
  return empty;
}

// True when `count` items of `itemBytes` bytes fit in the `available` bytes left.
bool fits(std::int64_t count, std::int64_t itemBytes, std::int64_t available) {
  if (count < 0 || itemBytes <= 0 || available < 0) return false;
  // Dividing avoids the overflow that count * itemBytes could hit. The quotient rounds down, so 3
  // items of 4 bytes do not fit in 11: 11 / 4 = 2.
  return count <= available / itemBytes;
}

template <typename T>
std::shared_ptr<GeometrySource> packedFloats(std::span<const T> values, Semantic semantic) {
  // T must be nothing but packed floats, since its size gives the component count: a 12-byte Vec3
  // gives 3 components and a stride of 12.
  constexpr int components = static_cast<int>(sizeof(T) / sizeof(float));
  auto bytes = std::make_shared<ByteBuffer>(values.size_bytes());
  if (!values.empty()) std::memcpy(bytes->data(), values.data(), values.size_bytes());
  return std::make_shared<GeometrySource>(std::move(bytes), semantic,
                                          static_cast<std::int64_t>(values.size()), true,
                                          components, 4, 0, components * 4);
}

// Copies bytes instead of casting the pointer, since offsets and strides may leave a value
// unaligned. Bytes are taken in the machine's own order. A width other than 1 or 2 is read as 4,
// so the constructors' width checks must come first.
std::uint32_t readUnsigned(const std::byte* p, int width) {
  switch (width) {
    case 1:
      return std::to_integer<std::uint8_t>(*p);
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Reciprocal of the largest unsigned value of the width, so full intensity maps to 1 and the byte
// 51 to 0.2.
float integerScale(int width) {
  switch (width) {
    case 1:
      return 1.0f / 255.0f;
    case 2:
      return 1.0f / 65535.0f;
    default:
      return static_cast<float>(1.0 / 4294967295.0);
  }
}

}  // namespace

// --- GeometrySource

GeometrySource::GeometrySource(std::shared_ptr<const ByteBuffer> data, Semantic semantic,
                               std::int64_t vectorCount, bool floatComponents,
                               int componentsPerVector, int bytesPerComponent,
                               std::int64_t dataOffset, std::int64_t dataStride)
    : data_(data ? std::move(data) : emptyBuffer()),
      semantic_(semantic),
      vectorCount_(vectorCount),
      floatComponents_(floatComponents),
      componentsPerVector_(componentsPerVector),
      bytesPerComponent_(bytesPerComponent),
      dataOffset_(dataOffset),
      dataStride_(dataStride),
      id_(nextId()) {
  if (componentsPerVector < 1 || componentsPerVector > 4)
    throw std::invalid_argument("geometry source: components per vector must be 1 to 4");
  const bool widthOk = floatComponents ? bytesPerComponent == 4
                                       : (bytesPerComponent == 1 || bytesPerComponent == 2 ||
                                          bytesPerComponent == 4);
  if (!widthOk) throw std::invalid_argument("geometry source: unsupported component width");
  if (vectorCount < 0 || dataOffset < 0 || dataStride < 0)
    throw std::invalid_argument("geometry source: negative count, offset or stride");
  const std::int64_t vectorBytes = std::int64_t{componentsPerVector} * bytesPerComponent;
  // Resolved before the length check and stored, so later address arithmetic never meets a stride
  // of 0.
  if (dataStride_ == 0) dataStride_ = vectorBytes;
  if (dataStride_ < vectorBytes)
    throw std::invalid_argument("geometry source: stride shorter than one vector");
  // An empty source is accepted with any offset, even one past the end of the data, because
  // vector() rejects every index for it.
  if (vectorCount == 0) return;
  const auto size = static_cast<std::int64_t>(data_->size());
  // The last vector starts at offset + (count - 1) * stride and needs vectorBytes.
  const std::int64_t available = size - dataOffset - vectorBytes;
  // The last vector needs no full stride after it, so trailing padding may be absent. Two vectors
  // of three floats at offset 12 and stride 24 need 48 bytes: available is 48 - 12 - 12 = 24,
  // which holds the one stride between them. With 47 bytes it is 23 and the constructor throws.
  if (dataOffset > size || available < 0 ||
      (vectorCount > 1 && !fits(vectorCount - 1, dataStride_, available)))
    throw std::invalid_argument("geometry source: data too short for " +
                                std::to_string(vectorCount) + " vectors");
}

std::shared_ptr<GeometrySource> GeometrySource::vertices(std::span<const Vec3> positions) {
  return packedFloats(positions, Semantic::vertex);
}

std::shared_ptr<GeometrySource> GeometrySource::normals(std::span<const Vec3> normals) {
  return packedFloats(normals, Semantic::normal);
}

std::shared_ptr<GeometrySource> GeometrySource::colors(std::span<const Vec4> colors) {
  return packedFloats(colors, Semantic::color);
}

std::shared_ptr<GeometrySource> GeometrySource::texcoords(std::span<const Vec2> coordinates) {
  return packedFloats(coordinates, Semantic::texcoord);
}

Vec4 GeometrySource::vector(std::int64_t i) const {
  if (i < 0 || i >= vectorCount_) throw std::out_of_range("geometry source: vector index");
  // Components the source lacks keep these defaults, so a three-component colour comes out opaque
  // and a two-component position has z = 0.
  Vec4 result{0.0f, 0.0f, 0.0f, semantic_ == Semantic::color ? 1.0f : 0.0f};
  const std::byte* p = data_->data() + dataOffset_ + i * dataStride_;
  if (floatComponents_) {
    std::memcpy(&result[0], p, static_cast<std::size_t>(componentsPerVector_) * 4);
    return result;
  }
  // Float colours have already returned as stored; the scale applies to integer colours alone.
  const float scale = semantic_ == Semantic::color ? integerScale(bytesPerComponent_) : 1.0f;
  for (int c = 0; c < componentsPerVector_; ++c)
    result[c] =
        static_cast<float>(readUnsigned(p + c * bytesPerComponent_, bytesPerComponent_)) * scale;
  return result;
}

// --- GeometryElement

namespace {

// Callers reject negative counts first. A strip shares vertices between neighbours, so 4 triangles
// take 6 indices. The limit of a quarter of the range keeps primitives * 3 from overflowing.
std::int64_t indicesFor(PrimitiveType type, std::int64_t primitives) {
  constexpr auto limit = std::numeric_limits<std::int64_t>::max() / 4;
  if (primitives > limit)
    throw std::invalid_argument("geometry element: primitive count too large");
  switch (type) {
    case PrimitiveType::triangles:
      return primitives * 3;
    case PrimitiveType::triangleStrip:
      return primitives > 0 ? primitives + 2 : 0;
    case PrimitiveType::line:
      return primitives * 2;
    case PrimitiveType::point:
      return primitives;
    case PrimitiveType::polygon:
      break;
  }
  return 0;  // polygon: read from the count prefix
}

// Rounds down, so indices that complete no primitive are not counted: 7 indices make 2 triangles.
std::int64_t primitivesFor(PrimitiveType type, std::int64_t indices) {
  switch (type) {
    case PrimitiveType::triangles:
      return indices / 3;
    case PrimitiveType::triangleStrip:
      return indices >= 3 ? indices - 2 : 0;
    case PrimitiveType::line:
      return indices / 2;
    case PrimitiveType::point:
      return indices;
    case PrimitiveType::polygon:
      return indices > 0 ? 1 : 0;
  }
  return 0;
}

}  // namespace

GeometryElement::GeometryElement(std::shared_ptr<const ByteBuffer> data, PrimitiveType type,
                                 std::int64_t primitiveCount, int bytesPerIndex)
    : data_(data ? std::move(data) : emptyBuffer()),
      type_(type),
      primitiveCount_(primitiveCount),
      bytesPerIndex_(bytesPerIndex),
      indexCount_(0),
      id_(nextId()) {
  if (bytesPerIndex != 1 && bytesPerIndex != 2 && bytesPerIndex != 4)
    throw std::invalid_argument("geometry element: bytes per index must be 1, 2 or 4");
  if (primitiveCount < 0) throw std::invalid_argument("geometry element: negative primitive count");
  const auto size = static_cast<std::int64_t>(data_->size());
  std::int64_t prefix = 0;
  if (type == PrimitiveType::polygon) {
    // The counts must lie inside the data before the loop below may read them.
    if (!fits(primitiveCount, bytesPerIndex, size))
      throw std::invalid_argument("geometry element: data too short for the polygon counts");
    prefix = primitiveCount;
    // Whole indices left after the counts. Two polygons of 4 and 3 vertices with 2-byte indices
    // need 2 + 7 = 9 entries, 18 bytes: room is 18 / 2 - 2 = 7, just enough for the sum.
    const std::int64_t room = size / bytesPerIndex - prefix;
    for (std::int64_t p = 0; p < primitiveCount; ++p) {
      indexCount_ += readUnsigned(data_->data() + p * bytesPerIndex, bytesPerIndex);
      if (indexCount_ > room) break;  // reported below; also keeps the sum from overflowing
    }
  } else {
    indexCount_ = indicesFor(type, primitiveCount);
  }
  if (!fits(prefix + indexCount_, bytesPerIndex, size))
    throw std::invalid_argument("geometry element: data too short for " +
                                std::to_string(primitiveCount) + " primitives");
}

std::shared_ptr<GeometryElement> GeometryElement::fromIndices(
    std::span<const std::uint32_t> indices, PrimitiveType type) {
  const auto count = static_cast<std::int64_t>(indices.size());
  const std::int64_t primitives = primitivesFor(type, count);
  // Five indices become one polygon stored as six 32-bit values, the count 5 and then the indices.
  // An empty list makes no polygon and so gets no count.
  const bool prefixed = type == PrimitiveType::polygon && primitives > 0;
  auto bytes = std::make_shared<ByteBuffer>((indices.size() + (prefixed ? 1 : 0)) * 4);
  std::byte* out = bytes->data();
  if (prefixed) {
    const auto n = static_cast<std::uint32_t>(indices.size());
    std::memcpy(out, &n, 4);
    out += 4;
  }
  if (!indices.empty()) std::memcpy(out, indices.data(), indices.size_bytes());
  // Leftover indices stay in the buffer, but the constructor derives indexCount() from the
  // primitives: 7 triangle indices give 6, and index(6) throws.
  return std::make_shared<GeometryElement>(std::move(bytes), type, primitives, 4);
}

std::shared_ptr<GeometryElement> GeometryElement::sequentialPoints(std::int64_t count) {
  if (count < 0) throw std::invalid_argument("geometry element: negative point count");
  return sequential(PrimitiveType::point, count);
}

std::shared_ptr<GeometryElement> GeometryElement::sequential(PrimitiveType type,
                                                             std::int64_t primitiveCount) {
  if (primitiveCount < 0) throw std::invalid_argument("geometry element: negative count");
  if (type == PrimitiveType::polygon) {
    throw std::invalid_argument("geometry element: polygons need their vertex counts stored");
  }
  // Beyond this the index count (3 per triangle) would not fit 64 bits.
  if (primitiveCount > std::numeric_limits<std::int64_t>::max() / 3) {
    throw std::invalid_argument("geometry element: too many primitives");
  }
  // Null data_ marks an element as sequential, but the constructor swaps null for the empty buffer
  // and would refuse a non-zero count over it. The element is therefore built empty and its fields
  // are filled in afterwards.
  auto element = std::make_shared<GeometryElement>(nullptr, type, 0, 4);
  element->data_ = nullptr;
  element->primitiveCount_ = primitiveCount;
  element->indexCount_ = indicesFor(type, primitiveCount);
  return element;
}

std::uint32_t GeometryElement::index(std::int64_t i) const {
  if (i < 0 || i >= indexCount_) throw std::out_of_range("geometry element: index position");
  // Without storage, an index equals its own position.
  if (!data_) return static_cast<std::uint32_t>(i);
  // Positions count from the first real index, so a polygon element's leading vertex counts are
  // stepped over.
  const std::int64_t prefix = type_ == PrimitiveType::polygon ? primitiveCount_ : 0;
  return readUnsigned(data_->data() + (prefix + i) * bytesPerIndex_, bytesPerIndex_);
}

// --- Geometry

Geometry::Geometry(std::vector<std::shared_ptr<const GeometrySource>> sources,
                   std::vector<std::shared_ptr<GeometryElement>> elements)
    : sources_(std::move(sources)), elements_(std::move(elements)), id_(nextId()) {
  // Rejecting null entries here lets the lookups below dereference each source without a check.
  for (const auto& s : sources_)
    if (!s) throw std::invalid_argument("geometry: null source");
  for (const auto& e : elements_)
    if (!e) throw std::invalid_argument("geometry: null element");
}

std::shared_ptr<Geometry> Geometry::make(std::vector<std::shared_ptr<const GeometrySource>> sources,
                                         std::vector<std::shared_ptr<GeometryElement>> elements) {
  return std::make_shared<Geometry>(std::move(sources), std::move(elements));
}

std::vector<std::shared_ptr<const GeometrySource>> Geometry::sources(Semantic semantic) const {
  std::vector<std::shared_ptr<const GeometrySource>> result;
  for (const auto& s : sources_)
    if (s->semantic() == semantic) result.push_back(s);
  return result;
}

std::shared_ptr<const GeometrySource> Geometry::source(Semantic semantic) const {
  for (const auto& s : sources_)
    if (s->semantic() == semantic) return s;
  return nullptr;
}

// This is the material of element 0, or null when the list is empty.
std::shared_ptr<Material> Geometry::firstMaterial() const {
  return materials.empty() ? nullptr : materials.front();
}

namespace {

// A missing vertex source yields a default-constructed box.
BoundingBox vertexBounds(const GeometrySource* source) {
  BoundingBox box;
  if (!source) return box;
  const std::int64_t n = source->vectorCount();
  // A fourth component, if present, is ignored here; the stride still steps over it.
  if (source->floatComponents() && source->componentsPerVector() >= 3) {
    // The common layout, read directly rather than widened vector by vector.
    const std::byte* p = source->data()->data() + source->dataOffset();
    const std::int64_t stride = source->dataStride();
    for (std::int64_t i = 0; i < n; ++i, p += stride) {
      Vec3 v;
      std::memcpy(&v[0], p, sizeof v);
      box.include(v);
    }
    return box;
  }
  // Integer positions and those with fewer than three components go through vector(), which
  // converts them and fills the missing ones with 0.
  for (std::int64_t i = 0; i < n; ++i)
    box.include(Vec3(source->vector(i)));
  return box;
}

}  // namespace

const BoundingBox& Geometry::boundingBox() const {
  // Concurrent first callers wait until one of them has filled the box. The raw pointer stays
  // valid because the temporary returned by source() lives until the whole expression ends.
  std::call_once(boundsOnce_, [this] { bounds_ = vertexBounds(source(Semantic::vertex).get()); });
  return bounds_;
}

void Geometry::setBoundingBox(const BoundingBox& box) {
  // Uses up the once-flag with an empty call, so a later boundingBox() cannot overwrite the given
  // box. If the box was already computed, the assignment replaces it. That assignment takes no
  // lock, so no other thread may be reading the box.
  std::call_once(boundsOnce_, [] {});
  bounds_ = box;
}

}  // namespace vf::scene

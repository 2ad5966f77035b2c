/*
 * Checks and stores the index lists and vertex attributes of a mesh, so that later readers can use
 * them without testing bounds. Sizes and largest indices are worked out when data enters: a
 * submesh measures its index bytes against its count and then finds its largest index, and a mesh
 * compares that one number with its vertex count when the submesh is added. Attributes pass a
 * similar size test before they are stored. The vertex count is fixed first, since both setters
 * test against it, and data that fails a test is refused with an exception.
 */
#include "platform/asset/mesh_asset.h"

#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace vf::asset {

namespace {

// Bytes that `count` elements of `width` bytes at `offset` and `stride` need, or none when
// that overflows 64 bits.
std::optional<std::uint64_t> bytesNeeded(std::uint64_t count, std::uint64_t offset,
                                         std::uint64_t stride, std::uint64_t width) {
  // Nothing is read for zero elements, so even an offset past the end of a buffer passes here.
  if (count == 0) return 0;
  constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  if (width > limit - offset) return std::nullopt;
  // Dividing the room left, instead of multiplying count by stride, keeps the test itself from
  // overflowing; a stride of 0 would divide by zero and adds nothing anyway.
  if (stride != 0 && count - 1 > (limit - offset - width) / stride) return std::nullopt;
  // The last element needs only its own width, not a full stride: 3 elements of 12 bytes at offset
  // 12 and stride 24 need 12 + 2 * 24 + 12 = 72 bytes, which lets interleaved data end right after
  // its last value.
  return offset + (count - 1) * stride + width;
}

// Runs fill(begin, end) over [0, count) in blocks, on the pool when there are several.
template <typename Fill>
void inBlocks(std::size_t count, const Fill& fill) {
  concurrency::parallelForBlocks(count, std::size_t{1} << 18, fill);
}

template <typename Index>
void storeIndices(std::span<const std::uint32_t> indices, ByteBuffer& bytes) {
  const auto tooBig = [](std::uint32_t index) { return index > std::numeric_limits<Index>::max(); };
  // Testing the largest index settles the usual case in one pass. The message then names the first
  // index that is too big, not the largest: 3, 300, 70000 stored as uint8 reports 300.
  if (!indices.empty() && tooBig(*std::max_element(indices.begin(), indices.end()))) {
    throw std::invalid_argument(
        "Submesh: index " + std::to_string(*std::find_if(indices.begin(), indices.end(), tooBig)) +
        " does not fit the index type");
  }
  bytes = concurrency::makeZeroedBytes(indices.size() * sizeof(Index));
  // Each block writes only the bytes of its own indices, so blocks can run at the same time
  // without locking.
  inBlocks(indices.size(), [&](std::size_t begin, std::size_t end) {
    std::byte* out = bytes.data() + begin * sizeof(Index);
    for (std::size_t i = begin; i < end; ++i, out += sizeof(Index)) {
      const auto narrow = static_cast<Index>(indices[i]);
      std::memcpy(out, &narrow, sizeof(Index));
    }
  });
}

template <typename Index>
std::uint32_t largestIndex(const std::byte* data, std::size_t count) {
  Index largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Index value;
    // Copied out rather than read through a cast pointer, because the bytes hold no Index objects.
    std::memcpy(&value, data + i * sizeof(Index), sizeof(Index));
    largest = std::max(largest, value);
  }
  return largest;
}

std::optional<std::uint32_t> largestIndex(IndexType type, const std::byte* data,
                                          std::size_t count) {
  // An empty list has no largest index; returning 0 instead would make addSubmesh refuse an empty
  // submesh on a mesh without vertices.
  if (count == 0) return std::nullopt;
  switch (type) {
    case IndexType::uint8:
      return largestIndex<std::uint8_t>(data, count);
    case IndexType::uint16:
      return largestIndex<std::uint16_t>(data, count);
    case IndexType::uint32:
      return largestIndex<std::uint32_t>(data, count);
  }
  return std::nullopt;
}

}  // namespace

std::size_t byteSize(VertexFormat format) {
  return format == VertexFormat::float2 ? 2 * sizeof(float) : 3 * sizeof(float);
}

std::size_t bytesPerIndex(IndexType type) {
  switch (type) {
    case IndexType::uint8:
      return 1;
    case IndexType::uint16:
      return 2;
    case IndexType::uint32:
      return 4;
  }
  return 4;
}

IndexType smallestIndexType(std::size_t vertexCount) {
  // The count is one more than the highest index: 256 vertices end at index 255 and still fit
  // uint8, while 257 need uint16.
  if (vertexCount <= std::size_t{1} << 8) return IndexType::uint8;
  if (vertexCount <= std::size_t{1} << 16) return IndexType::uint16;
  return IndexType::uint32;
}

Submesh::Submesh(GeometryType geometryType, IndexType indexType, std::size_t indexCount,
                 SharedBytes indexData, std::string materialName)
    : Submesh(geometryType, indexType, indexCount, std::move(indexData), std::move(materialName),
              std::nullopt) {
  // Runs after the delegated constructor has replaced a null buffer and checked its size, so the
  // scan stays inside the bytes.
  maximumIndex_ = largestIndex(indexType_, indexBuffer_->data(), indexCount_);
}

// Checks the size but takes `maximum` on trust, without scanning the indices; callers must supply
// or fill in the right value.
Submesh::Submesh(GeometryType geometryType, IndexType indexType, std::size_t indexCount,
                 SharedBytes indexData, std::string materialName,
                 std::optional<std::uint32_t> maximum)
    : geometryType_(geometryType),
      indexType_(indexType),
      indexCount_(indexCount),
      indexBuffer_(std::move(indexData)),
      materialName_(std::move(materialName)),
      maximumIndex_(maximum) {
  // A null buffer counts as an empty one, so it is accepted for zero indices and refused by the
  // size test for more.
  if (!indexBuffer_) indexBuffer_ = std::make_shared<const ByteBuffer>();
  const auto needed =
      bytesNeeded(indexCount, 0, bytesPerIndex(indexType), bytesPerIndex(indexType));
  if (!needed || *needed > indexBuffer_->size()) {
    throw std::invalid_argument("Submesh: " + std::to_string(indexCount) +
                                " indices need more than the " +
                                std::to_string(indexBuffer_->size()) + " bytes given");
  }
}

Submesh Submesh::fromIndices(GeometryType geometryType, IndexType indexType,
                             std::span<const std::uint32_t> indices, std::string materialName) {
  ByteBuffer bytes;
  switch (indexType) {
    case IndexType::uint8:
      storeIndices<std::uint8_t>(indices, bytes);
      break;
    case IndexType::uint16:
      storeIndices<std::uint16_t>(indices, bytes);
      break;
    case IndexType::uint32:
      storeIndices<std::uint32_t>(indices, bytes);
      break;
  }
  // The public constructor finds the largest index again from the stored bytes.
  return Submesh(geometryType, indexType, indices.size(),
                 std::make_shared<const ByteBuffer>(std::move(bytes)), std::move(materialName));
}

Submesh Submesh::sequential(GeometryType geometryType, std::size_t indexCount,
                            std::string materialName) {
  std::optional<std::uint32_t> maximum;
  if (indexCount > 0) maximum = static_cast<std::uint32_t>(indexCount - 1);
  // Built with a count of 0 because the size test would refuse a real count without a buffer; the
  // true count is set afterwards. The index type still comes from the real count.
  Submesh submesh(geometryType, smallestIndexType(indexCount), 0, nullptr, std::move(materialName),
                  maximum);
  submesh.indexCount_ = indexCount;
  submesh.indexBuffer_ = nullptr;
  submesh.sequential_ = true;
  return submesh;
}

std::span<const std::byte> Submesh::indexData() const {
  // Must come first, as a sequential submesh has no buffer to point into.
  if (sequential_) return {};
  // Ends at the last index, even when the shared buffer is longer.
  return {indexBuffer_->data(), indexCount_ * bytesPerIndex(indexType_)};
}

std::uint32_t Submesh::index(std::size_t i) const {
  if (sequential_) return static_cast<std::uint32_t>(i);
  const std::byte* at = indexBuffer_->data() + i * bytesPerIndex(indexType_);
  switch (indexType_) {
    case IndexType::uint8:
      return std::to_integer<std::uint32_t>(*at);
    case IndexType::uint16: {
      std::uint16_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    case IndexType::uint32: {
      std::uint32_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
  }
  return 0;
}

void Mesh::setVertexAttribute(VertexAttribute attribute) {
  if (!attribute.buffer) attribute.buffer = std::make_shared<const ByteBuffer>();
  const std::size_t width = byteSize(attribute.format);
  if (attribute.stride < width) {
    throw std::invalid_argument("Mesh: attribute \"" + attribute.name + "\" has a stride of " +
                                std::to_string(attribute.stride) + " bytes, shorter than " +
                                std::to_string(width));
  }
  // These checks come before any change to the mesh, so an attribute that is refused leaves it as
  // it was.
  const auto needed = bytesNeeded(vertexCount_, attribute.offset, attribute.stride, width);
  if (!needed || *needed > attribute.buffer->size()) {
    throw std::invalid_argument("Mesh: attribute \"" + attribute.name + "\" needs more than the " +
                                std::to_string(attribute.buffer->size()) + " bytes given for " +
                                std::to_string(vertexCount_) + " vertices");
  }
  // The bounds describe the old positions, so a reader must set the positions first and their
  // bounds afterwards.
  if (attribute.name == vertexAttributePosition) positionBounds_.reset();
  auto same = std::find_if(attributes_.begin(), attributes_.end(),
                           [&](const VertexAttribute& a) { return a.name == attribute.name; });
  // Replacing in place keeps the attribute's position in the list. Adding a new one may move the
  // list, which invalidates pointers obtained from vertexAttribute().
  if (same != attributes_.end()) {
    *same = std::move(attribute);
  } else {
    attributes_.push_back(std::move(attribute));
  }
}

void Mesh::setVertexAttribute(std::string_view name, VertexFormat format, ByteBuffer packed) {
  setVertexAttribute(VertexAttribute{std::string(name), format,
                                     std::make_shared<const ByteBuffer>(std::move(packed)), 0,
                                     byteSize(format)});
}

const VertexAttribute* Mesh::vertexAttribute(std::string_view name) const {
  for (const auto& attribute : attributes_) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

std::optional<VertexAttributeData> Mesh::vertexAttributeData(std::string_view name,
                                                             VertexFormat format) const {
  const VertexAttribute* attribute = vertexAttribute(name);
  if (!attribute || attribute->format != format) return std::nullopt;
  // Points into the shared buffer without owning it, so the result is usable only while something
  // keeps that buffer alive.
  return VertexAttributeData{attribute->buffer->data() + attribute->offset, attribute->stride};
}

void Mesh::addSubmesh(Submesh submesh) {
  // One comparison covers the whole submesh: with 3 vertices a largest index of 2 passes and 3
  // throws. An empty submesh has no largest index and is accepted.
  if (auto largest = submesh.maximumIndex(); largest && *largest >= vertexCount_) {
    throw std::invalid_argument("Mesh: index " + std::to_string(*largest) +
                                " is not below the vertex count " + std::to_string(vertexCount_));
  }
  submeshes_.push_back(std::move(submesh));
}

}  // namespace vf::asset

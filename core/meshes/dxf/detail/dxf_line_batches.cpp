/*
 * Packs paths and dashes into shared vertex and index buffers and turns each batch into the
 * geometry of one scene node. addPath and addSegments ask prepare for room, then write through the
 * raw pointers it returns, which hold only until the next prepare call resizes the buffers. When
 * an entity would overfill the batch, prepare first closes the open node through finish. The last
 * node is already in the tree but stays without geometry until the caller runs finish.
 */
#include "core/meshes/dxf/detail/dxf_line_batches.h"

#include <cstring>

namespace vf::dxf {

LineBatches::LineBatches(scene::Node& root, std::shared_ptr<scene::Material> material,
                         std::size_t batchVertices, double scale)
    : root_(root), material_(std::move(material)), batchVertices_(batchVertices), scale_(scale) {}

namespace {

std::byte* put(std::byte* out, const DXFPoint3D& p, double scale) {
  const float xyz[3] = {toFloat(p.x * scale), toFloat(p.y * scale), toFloat(p.z * scale)};
  std::memcpy(out, xyz, sizeof xyz);
  return out + sizeof xyz;
}

std::byte* put(std::byte* out, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t pair[2] = {a, b};
  std::memcpy(out, pair, sizeof pair);
  return out + sizeof pair;
}

}  // namespace

void LineBatches::addPath(std::span<const DXFPoint3D> points, bool closed) {
  const std::size_t count = points.size();
  // Five points give five lines when closed and four when open. Fewer than two points give no
  // line, though their vertices are still stored.
  const std::size_t lines = count < 2 ? 0 : closed ? count : count - 1;
  auto [vertex, line, first] = prepare(count, lines);
  for (const auto& p : points)
    vertex = put(vertex, p, scale_);
  for (std::uint32_t i = 0; i + 1 < count; ++i)
    line = put(line, first + i, first + i + 1);
  // The count test matters for an empty path, where `lines == count` holds too and `count - 1`
  // would wrap around.
  if (lines == count && count >= 2) put(line, first + static_cast<std::uint32_t>(count - 1), first);
}

void LineBatches::addSegments(std::span<const DXFDashSegment> segments) {
  auto [vertex, line, first] = prepare(segments.size() * 2, segments.size());
  for (const auto& [start, end] : segments) {
    vertex = put(put(vertex, start, scale_), end, scale_);
    line = put(line, first, first + 1);
    first += 2;
  }
}

LineBatches::Room LineBatches::prepare(std::size_t vertexCount, std::size_t lineCount) {
  // An entity is never split: one that does not fit starts a new node (alone when it is larger
  // than a whole batch).
  if (node_ && vertexCount_ > 0 && vertexCount_ + vertexCount > batchVertices_) finish();
  if (!node_) {
    node_ = scene::Node::make("DXFGeometry");
    root_.addChildNode(node_);
    ++nodes_;
  }
  // The old sizes are kept as offsets, because resizing may move the storage and pointers taken
  // earlier would dangle.
  const std::size_t vertexBytes = vertices_.size();
  const std::size_t lineBytes = indices_.size();
  vertices_.resize(vertexBytes + vertexCount * 3 * sizeof(float));
  indices_.resize(lineBytes + lineCount * 2 * sizeof(std::uint32_t));
  // Indices are relative to the node's own vertices, since finish sets the count back to zero.
  const auto first = static_cast<std::uint32_t>(vertexCount_);
  vertexCount_ += vertexCount;
  return {vertices_.data() + vertexBytes, indices_.data() + lineBytes, first};
}

void LineBatches::finish() {
  if (!node_) return;
  // Must be read before `indices_` is moved away below.
  const auto lineCount = static_cast<std::int64_t>(indices_.size() / (2 * sizeof(std::uint32_t)));
  auto source = std::make_shared<scene::GeometrySource>(
      std::make_shared<const scene::ByteBuffer>(std::move(vertices_)), scene::Semantic::vertex,
      static_cast<std::int64_t>(vertexCount_), true, 3, 4, 0, 12);
  auto element = std::make_shared<scene::GeometryElement>(
      std::make_shared<const scene::ByteBuffer>(std::move(indices_)), scene::PrimitiveType::line,
      lineCount, 4);
  auto geometry = scene::Geometry::make({std::move(source)}, {std::move(element)});
  geometry->materials = {material_};
  node_->setGeometry(std::move(geometry));
  node_.reset();
  vertices_ = {};
  indices_ = {};
  vertexCount_ = 0;
}

}  // namespace vf::dxf

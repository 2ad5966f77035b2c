#include "core/meshes/dxf/detail/dxf_line_batches.h"

#include <cstring>
#include <limits>

namespace vf::dxf {

float toFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

LineBatches::LineBatches(scene::Node& root, std::shared_ptr<scene::Material> material,
                         std::size_t batchVertices)
    : root_(root), material_(std::move(material)), batchVertices_(batchVertices) {}

void LineBatches::addPath(std::span<const DXFPoint3D> points, bool closed) {
  prepare(points.size());
  if (points.empty()) return;
  const std::uint32_t first = pushVertex(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::uint32_t index = pushVertex(points[i]);
    pushLine(index - 1, index);
  }
  if (closed && points.size() >= 2) pushLine(static_cast<std::uint32_t>(vertexCount_ - 1), first);
}

void LineBatches::addSegments(std::span<const DXFDashSegment> segments) {
  prepare(segments.size() * 2);
  for (const auto& [start, end] : segments)
    pushLine(pushVertex(start), pushVertex(end));
}

void LineBatches::prepare(std::size_t vertexCount) {
  // An entity is never split: one that does not fit starts a new node (alone when it is larger
  // than a whole batch).
  if (node_ && vertexCount_ > 0 && vertexCount_ + vertexCount > batchVertices_) finish();
  if (node_) return;
  node_ = scene::Node::make("DXFGeometry");
  root_.addChildNode(node_);
  ++nodes_;
}

std::uint32_t LineBatches::pushVertex(const DXFPoint3D& p) {
  const float xyz[3] = {toFloat(p.x), toFloat(p.y), toFloat(p.z)};
  const std::size_t at = vertices_.size();
  vertices_.resize(at + sizeof xyz);
  std::memcpy(vertices_.data() + at, xyz, sizeof xyz);
  return static_cast<std::uint32_t>(vertexCount_++);
}

void LineBatches::pushLine(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t pair[2] = {a, b};
  const std::size_t at = indices_.size();
  indices_.resize(at + sizeof pair);
  std::memcpy(indices_.data() + at, pair, sizeof pair);
}

void LineBatches::finish() {
  if (!node_) return;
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

#pragma once
// Collects the line work of many entities into few "DXFGeometry" nodes: one vertex buffer and
// one element of line primitives per node, in the order the entities come.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "core/meshes/dxf/dxf_dashes.h"
#include "core/meshes/dxf/dxf_document.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"

namespace vf::dxf {

// A coordinate as a 32-bit float; beyond the float range it becomes an infinity (which the
// bounding boxes skip) rather than an undefined conversion.
inline float toFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) return std::numeric_limits<float>::infinity();
  if (value < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

class LineBatches {
 public:
  // Nodes are added to `root` when their first entity arrives; `material` is shared by all.
  // Vertices are the points times `scale`.
  LineBatches(scene::Node& root, std::shared_ptr<scene::Material> material,
              std::size_t batchVertices, double scale = 1);

  // A path of line primitives (i, i + 1), and (last, first) when closed.
  void addPath(std::span<const DXFPoint3D> points, bool closed);
  // Two vertices per dash.
  void addSegments(std::span<const DXFDashSegment> segments);
  // Gives the open node its geometry; call once at the end.
  void finish();

  std::size_t nodeCount() const { return nodes_; }

 private:
  // Makes room for the vertices and lines of one entity in the open node (opening one when
  // needed) and answers where they go.
  struct Room {
    std::byte* vertex;
    std::byte* line;
    std::uint32_t firstIndex;
  };
  Room prepare(std::size_t vertexCount, std::size_t lineCount);

  scene::Node& root_;
  std::shared_ptr<scene::Material> material_;
  std::size_t batchVertices_;
  double scale_;
  std::shared_ptr<scene::Node> node_;
  scene::ByteBuffer vertices_;
  scene::ByteBuffer indices_;
  std::size_t vertexCount_ = 0;
  std::size_t nodes_ = 0;
};

}  // namespace vf::dxf

#pragma once
// Flat filled regions turned into scene geometry: a front face, and for a positive depth a
// back face and side walls, centred on z.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/glyphs/tessellation.h"
#include "platform/scene/geometry.h"

namespace vf::glyphs::detail {

// A tessellated region ready to extrude: its face triangles, and its outline as wall segments
// with the outward normal at each end (averaged across gentle bends, so curves shade smoothly).
struct FlatMesh {
  std::vector<Point2> points;
  std::vector<std::uint32_t> triangles;  // counter-clockwise seen from +Z
  std::vector<Point2> wallEnds;          // two per segment, in the outline's direction
  std::vector<Point2> wallNormals;       // the outward normal at each end

  bool empty() const { return triangles.empty(); }
};

FlatMesh makeFlatMesh(const Tessellation& tessellation);

// Collects flat meshes, each moved by an offset, into one geometry. A depth of 0 (or a
// negative or non-finite one) gives one element, the face at z 0 facing +Z; a positive depth
// gives three elements: the front at +depth/2 facing +Z, the back at -depth/2 facing -Z and
// the side walls. Vertex and normal sources are shared by the elements.
class ExtrusionBuilder {
 public:
  explicit ExtrusionBuilder(double depth);

  void add(const FlatMesh& mesh, Point2 offset);
  // No element at all when nothing with an area was added.
  std::shared_ptr<scene::Geometry> build() const;

  double depth() const { return depth_; }

 private:
  struct Placed {
    const FlatMesh* mesh;
    Point2 offset;
  };

  double depth_;
  std::vector<Placed> placed_;
};

// 0 for a negative or non-finite depth.
double effectiveDepth(double depth);

}  // namespace vf::glyphs::detail

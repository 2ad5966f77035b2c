/*
 * Fills in the polyline constructor and computes a drawing's bounding box. For the box, one
 * accumulator visits the entities in file order, and its overload for each entity type hands that
 * entity's points to add, which widens the box.
 */
#include "core/meshes/dxf/dxf_document.h"

namespace vf {
namespace {

struct BoundsAccumulator {
  std::optional<DXFBounds> bounds;

  // Max takes equal values too, as the drawing's own rule has it (only visible with -0).
  void add(const DXFPoint3D& p) {
    // The first point becomes both corners, so a box exists only once a point has been added.
    if (!bounds) {
      bounds = DXFBounds{p, p};
      return;
    }
    auto& [lo, hi] = *bounds;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x >= hi.x) hi.x = p.x;
    if (p.y >= hi.y) hi.y = p.y;
    if (p.z >= hi.z) hi.z = p.z;
  }

  // Centre (1, 2) with radius 3 gives x from -2 to 4 and y from -1 to 5.
  void addAxisPoints(const DXFPoint3D& c, double r) {
    add({c.x - r, c.y, c.z});
    add({c.x + r, c.y, c.z});
    add({c.x, c.y - r, c.z});
    add({c.x, c.y + r, c.z});
  }

  void addAll(const std::vector<DXFPoint3D>& points) {
    for (const auto& p : points)
      add(p);
  }

  void operator()(const DXFLine& e) {
    add(e.start);
    add(e.end);
  }
  void operator()(const DXFCircle& e) { addAxisPoints(e.center, e.radius); }
  void operator()(const DXFArc& e) { addAxisPoints(e.center, e.radius); }
  void operator()(const DXFPolyline& e) { addAll(e.vertices); }
  void operator()(const DXFPoint& e) { add(e.position); }
  void operator()(const DXFSpline& e) {
    addAll(e.fitPoints.empty() ? e.controlPoints : e.fitPoints);
  }
  void operator()(const DXFText& e) { add(e.position); }
};

}  // namespace

DXFPolyline::DXFPolyline(std::vector<DXFPoint3D> vertices_, std::vector<double> bulges_,
                         bool isClosed_, std::string lineTypeName_)
    : vertices(std::move(vertices_)),
      bulges(std::move(bulges_)),
      isClosed(isClosed_),
      lineTypeName(std::move(lineTypeName_)) {
  // Tests the members, as the parameters have already been moved from; 4 vertices with 3 bulges
  // end up with four zeros.
  if (bulges.size() != vertices.size()) bulges.assign(vertices.size(), 0.0);
}

std::optional<DXFBounds> DXFDocument::bounds() const {
  BoundsAccumulator accumulator;
  // The visitor is passed as an lvalue, so its state carries over from one entity to the next.
  for (const auto& entity : entities)
    std::visit(accumulator, entity);
  return accumulator.bounds;
}

}  // namespace vf

/*
 * Cuts the triangle count of a scene before a snapshot. One pass over the draw list picks the
 * geometries with more triangles than the budget and works out, from the camera and each node's
 * transform, how coarse a cell may be before it shows in the picture. A second pass clusters each
 * picked geometry once and hands the copy to the nodes that showed the original. The scene itself
 * is changed, so the call belongs before the snapshot is drawn.
 */
#include "platform/render/level_of_detail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "platform/render/detail/draw_list.h"
#include "platform/render/detail/view_setup.h"
#include "platform/scene/geometry.h"
#include "platform/scene/vertex_clustering.h"

namespace vf::render {
namespace {

// Null elements, lines and points add nothing, so a mesh without triangles stays within the budget
// however large it is.
std::int64_t triangleCount(const scene::Geometry& geometry) {
  std::int64_t count = 0;
  for (const auto& element : geometry.elements()) {
    if (element && element->primitiveType() == scene::PrimitiveType::triangles)
      count += element->primitiveCount();
  }
  return count;
}

// The largest factor by which the transform stretches a length.
double largestScale(const scene::Mat4& world) {
  double largest = 0;
  // Columns 0 to 2 are the images of the unit axes, and column 3, the translation, stretches
  // nothing. A scale of (2, 3, 1) gives 3.
  for (int column = 0; column < 3; ++column)
    largest = std::max(largest, double(glm::length(scene::Vec3(world[column]))));
  return largest;
}

// The side of one picture pixel in world units where the box comes nearest the camera; none
// when the box reaches the camera's plane.
std::optional<double> nearestPixelSide(const scene::BoundingBox& box,
                                       const detail::ViewSetup& view) {
  // Without perspective a pixel covers the same length at every depth, so the box plays no part.
  if (view.orthographic) return 1.0 / view.pixelsPerUnit;
  double nearest = std::numeric_limits<double>::infinity();
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the number picks min or max on one axis: corner 5 (binary 101) is max x, min y,
    // max z.
    const scene::Vec4 p{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                        (corner & 4) ? box.max.z : box.min.z, 1.0f};
    // The camera looks down its negative z axis, so the negated z is the distance in front of it.
    nearest = std::min(nearest, -double((view.view * p).z));
  }
  if (!(nearest > 0) || !std::isfinite(nearest)) return std::nullopt;
  // At distance 10 with 500 pixels per unit, one pixel is 0.02 units wide.
  return nearest / view.pixelsPerUnit;
}

struct Candidate {
  double cell = std::numeric_limits<double>::infinity();  // in the geometry's units
  std::vector<scene::Node*> nodes;
  // One node without a usable pixel size rules the geometry out for all its nodes, since they
  // would share the copy.
  bool usable = true;
};

}  // namespace

std::size_t simplifyForSnapshot(scene::Scene& scene, const scene::Node* pointOfView, int pixelWidth,
                                int pixelHeight, int samples) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return 0;
  const double sampleSpacing = std::sqrt(double(std::max(1, samples)));
  // The leading 64-bit constant keeps the product from overflowing int. A 256 × 256 picture with 4
  // samples allows 262,144 triangles.
  const std::int64_t budget =
      kSnapshotTrianglesPerSample * std::max(1, samples) * std::int64_t{pixelWidth} * pixelHeight;
  // Model values, as OffscreenRenderer::draw uses, so that both settle on the same camera and
  // transforms.
  const detail::DrawList list = detail::collectDrawList(scene, false);
  const double aspect = double(pixelWidth) / pixelHeight;
  const auto placement = detail::resolveCamera(scene, pointOfView, false, list.worldBounds, aspect);
  const auto view = detail::makeViewSetup(placement, list.worldBounds, aspect, pixelHeight);
  if (!(view.pixelsPerUnit > 0) || !std::isfinite(view.pixelsPerUnit)) return 0;

  // A geometry that several nodes show takes the finest cell any of them needs.
  std::map<const scene::Geometry*, Candidate> candidates;
  const scene::Node* last = nullptr;
  for (const auto& item : list.items) {
    if (item.node == last) continue;  // a node's elements come together: one visit per node
    last = item.node;
    const auto& geometry = item.node->geometry();
    if (triangleCount(*geometry) <= budget) continue;
    auto& candidate = candidates[geometry.get()];
    candidate.nodes.push_back(const_cast<scene::Node*>(item.node));
    const scene::Mat4& world = list.transforms[item.transform];
    const auto pixel = nearestPixelSide(geometry->boundingBox().transformed(world), view);
    const double scale = largestScale(world);
    if (!pixel || !(scale > 0) || !std::isfinite(scale)) {
      candidate.usable = false;
      continue;
    }
    // The cell is measured before the node's transform, hence the division by its scale: a pixel
    // of 0.02 with 4 samples gives 0.01, and a scale of 2 makes that 0.005.
    candidate.cell = std::min(candidate.cell, *pixel / sampleSpacing / scale);
  }

  std::size_t replaced = 0;
  // Swapping waits until the list has been walked, because the loop above reads each geometry
  // through its node. The last setGeometry() may free the original, so it is not touched after
  // that.
  for (auto& [original, candidate] : candidates) {
    if (!candidate.usable) continue;
    auto copy = scene::clusteredGeometry(*original, candidate.cell);
    if (!copy || copy->elements().empty()) continue;
    for (auto* node : candidate.nodes)
      node->setGeometry(copy);
    ++replaced;
  }
  return replaced;
}

}  // namespace vf::render

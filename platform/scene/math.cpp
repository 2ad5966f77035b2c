/*
 * Grows a box point by point and maps it through a matrix. Whole boxes and transformed corners all
 * pass through the single-point include, so its finite check and first-point seeding hold for
 * both.
 */
#include "platform/scene/math.h"

#include <cmath>

namespace vf::scene {

namespace {
bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void BoundingBox::include(const Vec3& point) {
  if (!isFinite(point)) return;
  if (!valid) {
    min = point;
    max = point;
    valid = true;
    return;
  }
  min = glm::min(min, point);
  max = glm::max(max, point);
}

void BoundingBox::include(const BoundingBox& other) {
  if (!other.valid) return;
  include(other.min);
  include(other.max);
}

double BoundingBox::diagonal() const {
  const glm::dvec3 extent = glm::dvec3(max) - glm::dvec3(min);
  return glm::length(extent);
}

BoundingBox BoundingBox::transformed(const Mat4& transform) const {
  BoundingBox result;
  if (!valid) return result;
  // The bits of the index choose max or min per axis: corner 5 is max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{(corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                 (corner & 4) ? max.z : min.z};
    result.include(Vec3(transform * Vec4(p, 1.0f)));
  }
  return result;
}

}  // namespace vf::scene

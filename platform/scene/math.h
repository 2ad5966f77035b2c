#pragma once
// Vector and matrix types of the scene graph (glm, column-major matrices) and its
// axis-aligned bounding box.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vf::scene {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// An axis-aligned box. A node or geometry with nothing to bound reports the empty box
// (0,0,0)-(0,0,0), as the scene graph this stands in for does; `valid` tells the two apart.
struct BoundingBox {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  bool valid = false;

  // Grows the box by a point; points with a non-finite component are ignored.
  void include(const Vec3& point);
  void include(const BoundingBox& other);
  // The box of the eight corners of this box after `transform`.
  BoundingBox transformed(const Mat4& transform) const;
  // Halves first, so that the centre of any box of finite floats is finite.
  Vec3 center() const { return min * 0.5f + max * 0.5f; }
  Vec3 extent() const { return max - min; }
  // The length of the diagonal, worked out in doubles: finite for any box of finite floats,
  // where the float extent and its squares overflow beyond about 1e19.
  double diagonal() const;
};

}  // namespace vf::scene

#pragma once
// Normalising in double: float lengths of tiny (subnormal) or huge vectors lose precision or
// overflow, and a normal must come out as a unit vector whatever the coordinates.

#include <cmath>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace vf::asset::detail {

// The unit vector along `v`, or none when `v` is zero or not finite.
inline std::optional<glm::vec3> unitVector(const glm::dvec3& v) {
  const double length = std::sqrt(glm::dot(v, v));
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  return glm::vec3(v / length);
}

// The cross product of b - a and c - a in double: the normal of triangle a, b, c scaled by
// twice its area.
inline glm::dvec3 weightedNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::dvec3 origin(a);
  return glm::cross(glm::dvec3(b) - origin, glm::dvec3(c) - origin);
}

}  // namespace vf::asset::detail

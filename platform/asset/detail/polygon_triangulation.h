#pragma once
// Splits the polygons of OBJ faces into triangles.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace vf::asset::detail {

// Work allowed for ear clipping over one file, in point-in-triangle tests: a fixed allowance
// plus a few tests per polygon corner read. Once spent, concave polygons are filled as fans,
// so triangulation stays linear in the file's size whatever its polygons look like.
struct EarClippingBudget {
  std::uint64_t tests = std::uint64_t{1} << 22;
  static constexpr std::uint64_t testsPerCorner = 32;
};

// Appends the triangles of the polygon with these corner positions to `out`, as corner numbers
// (0-based), three per triangle. Triangles are kept as they are, convex quads are split along
// their shorter diagonal, other convex polygons become fans, and concave ones are ear-clipped
// in the plane they face.
void triangulatePolygon(std::span<const glm::vec3> corners, EarClippingBudget& budget,
                        std::vector<std::uint32_t>& out);

}  // namespace vf::asset::detail

#pragma once
// Triangles over the corners of one polygon in space: the polygonal faces of mesh files and the
// outlines of build plates.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace vf::glyphs {

// Work allowed for the tessellator over one file, in steps of its sweep: a fixed allowance plus
// some per polygon corner read. Once spent, concave polygons are filled as fans, so
// triangulation stays linear in the file's size whatever its polygons look like.
struct TriangulationBudget {
  std::uint64_t work = std::uint64_t{1} << 24;
  static constexpr std::uint64_t workPerCorner = 64;
};

// Appends the triangles of the polygon with these corners to `out`, as corner numbers (0-based),
// three per triangle, winding the way the polygon does. A triangle is kept as it is, a convex
// quad is split along its shorter diagonal, another convex polygon (every corner turning the
// same way, winding once) becomes a fan, and a concave one is filled by the GLU tessellator in
// the plane it faces, in O(n log n), so no triangle leaves its outline. A polygon the
// tessellator cannot fill with its own corners (a self-intersecting or degenerate outline, or
// coordinates out of range) becomes a fan, as does a concave one past the budget. Corners on a
// straight run may be left out of the triangles, which still fill the outline exactly.
void triangulatePolygon(std::span<const glm::vec3> corners, TriangulationBudget& budget,
                        std::vector<std::uint32_t>& out);

// The same with a budget of its own, for a single polygon.
void triangulatePolygon(std::span<const glm::vec3> corners, std::vector<std::uint32_t>& out);

}  // namespace vf::glyphs

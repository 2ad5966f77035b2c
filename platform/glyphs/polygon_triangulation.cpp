#include "platform/glyphs/polygon_triangulation.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/glyphs/tessellation.h"

namespace vf::glyphs {
namespace {

void appendFan(std::size_t count, std::vector<std::uint32_t>& out) {
  for (std::uint32_t i = 1; i + 1 < count; ++i)
    out.insert(out.end(), {0u, i, i + 1});
}

glm::dvec3 newellNormal(std::span<const glm::vec3> corners) {
  glm::dvec3 normal(0.0);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const glm::dvec3 a = corners[i];
    const glm::dvec3 b = corners[(i + 1) % corners.size()];
    normal +=
        glm::dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  return normal;
}

bool usable(const glm::dvec3& normal) {
  const double size = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
  return size > 0.0 && std::isfinite(size);
}

// The polygon in the coordinate plane it faces most, turned so that it runs counter-clockwise.
Contour projectFacing(std::span<const glm::vec3> corners, const glm::dvec3& normal) {
  const glm::dvec3 magnitude = glm::abs(normal);
  Contour projected;
  projected.reserve(corners.size());
  for (const auto& c : corners) {
    if (magnitude.z >= magnitude.x && magnitude.z >= magnitude.y) {
      projected.emplace_back(c.x, normal.z > 0 ? c.y : -c.y);
    } else if (magnitude.x >= magnitude.y) {
      projected.emplace_back(c.y, normal.x > 0 ? c.z : -c.z);
    } else {
      projected.emplace_back(c.z, normal.y > 0 ? c.x : -c.x);
    }
  }
  return projected;
}

// Whether every corner of the counter-clockwise outline turns left (straight corners allowed)
// and the outline winds around once: a star polygon turns the same way at every corner too.
bool isConvex(const Contour& p) {
  const std::size_t n = p.size();
  double turning = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 e1 = p[(i + 1) % n] - p[i];
    const Point2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
    const double z = e1.x * e2.y - e1.y * e2.x;
    if (z < 0.0) return false;
    // Four corners that all turn one way cannot wind twice.
    if (n > 4 && (e1.x != 0.0 || e1.y != 0.0) && (e2.x != 0.0 || e2.y != 0.0)) {
      turning += std::atan2(z, e1.x * e2.x + e1.y * e2.y);
    }
  }
  return n <= 4 || std::abs(turning - 2 * std::numbers::pi) < 1e-6;
}

// The tessellator's triangles when they use the corners only; false when it added points (the
// outline crosses itself) or filled nothing.
bool appendTessellated(const Contour& outline, std::vector<std::uint32_t>& out) {
  const Tessellation fill = tessellate(std::span(&outline, 1), FillRule::nonZero, false);
  if (fill.empty() || fill.vertices.size() != outline.size()) return false;
  out.insert(out.end(), fill.triangles.begin(), fill.triangles.end());
  return true;
}

}  // namespace

void triangulatePolygon(std::span<const glm::vec3> corners, TriangulationBudget& budget,
                        std::vector<std::uint32_t>& out) {
  const std::size_t n = corners.size();
  budget.work += TriangulationBudget::workPerCorner * n;
  if (n < 3) return;
  if (n == 3) {
    out.insert(out.end(), {0u, 1u, 2u});
    return;
  }
  const glm::dvec3 normal = newellNormal(corners);
  if (!usable(normal)) return appendFan(n, out);
  const Contour outline = projectFacing(corners, normal);
  if (!isConvex(outline)) {
    // The tessellator's sweep keeps its edges in a list: up to n² steps for one polygon.
    const std::uint64_t work = std::uint64_t{n} * n;
    if (work > budget.work) return appendFan(n, out);
    budget.work -= work;
    if (!appendTessellated(outline, out)) appendFan(n, out);
    return;
  }
  if (n == 4) {
    const glm::vec3 d02 = corners[2] - corners[0];
    const glm::vec3 d13 = corners[3] - corners[1];
    if (glm::dot(d02, d02) < glm::dot(d13, d13)) {
      out.insert(out.end(), {0u, 1u, 2u, 0u, 2u, 3u});
    } else {
      out.insert(out.end(), {0u, 1u, 3u, 1u, 2u, 3u});
    }
    return;
  }
  appendFan(n, out);
}

void triangulatePolygon(std::span<const glm::vec3> corners, std::vector<std::uint32_t>& out) {
  TriangulationBudget budget;
  triangulatePolygon(corners, budget, out);
}

}  // namespace vf::glyphs

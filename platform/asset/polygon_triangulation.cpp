/*
 * Splits one polygon into triangles, appended as triples of corner numbers counted from 0 within
 * the polygon. Triangles, convex quads and other convex outlines take short paths; the rest are
 * flattened to 2D and clipped ear by ear. Whichever path is taken, n corners (three or more) give
 * n - 2 triangles. The caller's budget limits the point tests spent on clipping, and when it runs
 * out the rest of the outline becomes a fan.
 */
#include "platform/asset/detail/polygon_triangulation.h"

#include <cmath>
#include <numeric>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace vf::asset::detail {

namespace {

// Writes the entries of `corners` rather than their places in the list, so a partly clipped
// outline still names the polygon's own corners.
void appendFan(std::span<const std::uint32_t> corners, std::vector<std::uint32_t>& out) {
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    out.insert(out.end(), {corners[0], corners[i], corners[i + 1]});
  }
}

void appendFan(std::size_t count, std::vector<std::uint32_t>& out) {
  for (std::uint32_t i = 1; i + 1 < count; ++i)
    out.insert(out.end(), {0u, i, i + 1});
}

glm::dvec3 newellNormal(std::span<const glm::vec3> corners) {
  glm::dvec3 normal(0.0);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const glm::dvec3 a = corners[i];
    const glm::dvec3 b = corners[(i + 1) % corners.size()];
    // Summed over all edges, this gives a normal twice as long as the area, even if some corners
    // are collinear: a counter-clockwise unit square in x and y gives (0, 0, 2).
    normal +=
        glm::dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  return normal;
}

bool usable(const glm::dvec3& normal) {
  const double size = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
  // A NaN fails the first comparison, an infinity the second.
  return size > 0.0 && std::isfinite(size);
}

// Whether every corner turns the same way about `normal` (collinear corners allowed).
bool isConvex(std::span<const glm::vec3> corners, const glm::dvec3& normal) {
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::dvec3 a = corners[i], b = corners[(i + 1) % n], c = corners[(i + 2) % n];
    if (glm::dot(glm::cross(b - a, c - b), normal) < 0.0) return false;
  }
  return true;
}

// The polygon in the coordinate plane it faces most, turned so that it runs counter-clockwise.
std::vector<glm::dvec2> projectFacing(std::span<const glm::vec3> corners,
                                      const glm::dvec3& normal) {
  const glm::dvec3 magnitude = glm::abs(normal);
  std::vector<glm::dvec2> projected;
  projected.reserve(corners.size());
  for (const auto& c : corners) {
    if (magnitude.z >= magnitude.x && magnitude.z >= magnitude.y) {
      // A negative component means the outline runs clockwise in this plane; negating one
      // coordinate mirrors it, as earClip takes only positive turns for ears.
      projected.emplace_back(c.x, normal.z > 0 ? c.y : -c.y);
    } else if (magnitude.x >= magnitude.y) {
      projected.emplace_back(c.y, normal.x > 0 ? c.z : -c.z);
    } else {
      projected.emplace_back(c.z, normal.y > 0 ? c.x : -c.x);
    }
  }
  return projected;
}

double turn(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so another corner at the
// same place as a, b or c blocks the ear.
bool insideOrOn(const glm::dvec2& p, const glm::dvec2& a, const glm::dvec2& b,
                const glm::dvec2& c) {
  return turn(a, b, p) >= 0.0 && turn(b, c, p) >= 0.0 && turn(c, a, p) >= 0.0;
}

void earClip(const std::vector<glm::dvec2>& p, EarClippingBudget& budget,
             std::vector<std::uint32_t>& out) {
  std::vector<std::uint32_t> remaining(p.size());
  std::iota(remaining.begin(), remaining.end(), 0u);
  std::size_t at = 0;
  while (remaining.size() > 3) {
    const std::size_t m = remaining.size();
    bool clipped = false;
    for (std::size_t tried = 0; tried < m; ++tried, at = (at + 1) % m) {
      const std::uint32_t a = remaining[(at + m - 1) % m];
      const std::uint32_t b = remaining[at];
      const std::uint32_t c = remaining[(at + 1) % m];
      if (turn(p[a], p[b], p[c]) <= 0.0) continue;  // reflex or flat: no ear
      bool blocked = false;
      for (std::uint32_t other : remaining) {
        if (other == a || other == b || other == c) continue;
        if (budget.tests == 0) return appendFan(remaining, out);
        --budget.tests;
        if (insideOrOn(p[other], p[a], p[b], p[c])) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.insert(out.end(), {a, b, c});
      // `at` now points to the corner after the clipped one: clipping 1 from {0, 1, 2, 3, 4}
      // leaves it at 2.
      remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(at));
      if (at >= remaining.size()) at = 0;
      clipped = true;
      break;
    }
    // Self-intersecting or degenerate outlines have no ear left: fill the rest as a fan.
    if (!clipped) return appendFan(remaining, out);
  }
  out.insert(out.end(), remaining.begin(), remaining.end());
}

}  // namespace

void triangulatePolygon(std::span<const glm::vec3> corners, EarClippingBudget& budget,
                        std::vector<std::uint32_t>& out) {
  const std::size_t n = corners.size();
  // Added before the early returns, so polygons that need no tests leave their share to later ones
  // using the same budget.
  budget.tests += EarClippingBudget::testsPerCorner * n;
  if (n < 3) return;
  if (n == 3) {
    out.insert(out.end(), {0u, 1u, 2u});
    return;
  }
  const glm::dvec3 normal = newellNormal(corners);
  // Without a usable normal there is no plane to project onto, so the outline is handled as
  // convex.
  const bool convex = !usable(normal) || isConvex(corners, normal);
  if (n == 4 && convex) {
    const glm::vec3 d02 = corners[2] - corners[0];
    const glm::vec3 d13 = corners[3] - corners[1];
    // Cuts along the shorter diagonal; a tie, as in a square, takes 1-3.
    if (glm::dot(d02, d02) < glm::dot(d13, d13)) {
      out.insert(out.end(), {0u, 1u, 2u, 0u, 2u, 3u});
    } else {
      out.insert(out.end(), {0u, 1u, 3u, 1u, 2u, 3u});
    }
    return;
  }
  if (convex) return appendFan(n, out);
  earClip(projectFacing(corners, normal), budget, out);
}

}  // namespace vf::asset::detail

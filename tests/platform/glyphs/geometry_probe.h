#pragma once
// Reading triangles back out of a geometry, for tests that look at what was filled.

#include <cstdint>
#include <vector>

#include "platform/scene/geometry.h"

namespace vf::glyphs::testing {

struct Triangle {
  scene::Vec3 a, b, c;
};

inline scene::Vec3 position(const scene::Geometry& g, std::uint32_t i) {
  return scene::Vec3(g.source(scene::Semantic::vertex)->vector(i));
}

inline scene::Vec3 normal(const scene::Geometry& g, std::uint32_t i) {
  return scene::Vec3(g.source(scene::Semantic::normal)->vector(i));
}

inline std::vector<Triangle> triangles(const scene::Geometry& g, std::size_t element) {
  std::vector<Triangle> out;
  const auto& e = *g.elements().at(element);
  for (std::int64_t i = 0; i + 2 < e.indexCount(); i += 3) {
    out.push_back(
        {position(g, e.index(i)), position(g, e.index(i + 1)), position(g, e.index(i + 2))});
  }
  return out;
}

// The face normal by the triangle's winding (unnormalised).
inline scene::Vec3 windingNormal(const Triangle& t) {
  return glm::cross(t.b - t.a, t.c - t.a);
}

inline bool containsXY(const Triangle& t, double x, double y) {
  const auto side = [x, y](const scene::Vec3& p, const scene::Vec3& q) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  const double d1 = side(t.a, t.b), d2 = side(t.b, t.c), d3 = side(t.c, t.a);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// Whether any triangle of the element covers the point (x, y).
inline bool covers(const scene::Geometry& g, std::size_t element, double x, double y) {
  for (const Triangle& t : triangles(g, element)) {
    if (containsXY(t, x, y)) return true;
  }
  return false;
}

inline double area(const std::vector<Triangle>& ts) {
  double total = 0;
  for (const Triangle& t : ts)
    total += 0.5 * glm::length(windingNormal(t));
  return total;
}

}  // namespace vf::glyphs::testing

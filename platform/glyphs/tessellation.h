#pragma once
// Triangulation of filled polygons (with holes, overlaps and self-intersections) by the GLU
// tessellator, which needs no GL context.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/glyphs/path.h"

namespace vf::glyphs {

// Which points a set of contours fills: those the contours wind around a non-zero number of
// times, or an odd number of times.
enum class FillRule { nonZero, evenOdd };

struct Tessellation {
  std::vector<Point2> vertices;
  // Index triples, counter-clockwise seen from +Z.
  std::vector<std::uint32_t> triangles;
  // The outline of the filled region: outer loops counter-clockwise, holes clockwise, so the
  // filled side is always on the left.
  std::vector<Contour> boundaries;

  bool empty() const { return triangles.empty(); }
};

// Fills `contours` by `rule`; the boundaries (a second tessellator pass) only when asked.
// Contours with a non-finite or out-of-range coordinate make the result empty, as does a
// tessellator error.
Tessellation tessellate(std::span<const Contour> contours, FillRule rule,
                        bool withBoundaries = true);

}  // namespace vf::glyphs

#pragma once
// A coarser copy of a triangle mesh by vertex clustering: positions are put on a grid of
// cubic cells, the vertices of each cell become one vertex at their mean, and triangles whose
// corners end in fewer than three cells are dropped. A picture drawn with cells well below its
// sample spacing is the same picture with far fewer triangles to set up.

#include <memory>

#include "platform/scene/geometry.h"

namespace vf::scene {

// The clustered copy of `geometry` on cells of `cellSize` (in the geometry's own units), or
// null when it cannot be clustered: an element that is not a triangle list, texture
// coordinates (a cell's mean would blend across seams), a source with fewer vectors than the
// positions, more than 2^32 - 2 vertices, no finite position, a finite position outside the
// bounding box (one set by hand), or a cell size that is not a positive finite number. Normals and
// colours are averaged per cell (normals renormalised); triangles with a non-finite corner are
// dropped, and an element with an index past the vertices is left out whole, as the renderer would
// not draw it. Each kept element keeps its material; the copy keeps the original's name and
// bounding box, so the framing is unchanged. The grid is coarsened when the bounds would need more
// than 2^20 cells a side. Runs on the shared pool; the result depends only on the input.
std::shared_ptr<Geometry> clusteredGeometry(const Geometry& geometry, double cellSize);

}  // namespace vf::scene

#pragma once
// Triangulation of a plate outline: a fan from the first point when the outline is convex (or
// degenerate), ear clipping otherwise, so a concave outline is never filled outside itself.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/math.h"

namespace vf::detail {

// Triangle indices into `polygon` (three per triangle, n - 2 triangles for n >= 3 points).
std::vector<std::uint32_t> triangulatePolygon(std::span<const scene::Vec3> polygon);

// True when every turn of the outline goes the same way and it winds once around.
bool isConvexPolygon(std::span<const scene::Vec3> polygon);

}  // namespace vf::detail

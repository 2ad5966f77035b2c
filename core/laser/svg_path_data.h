#pragma once
// SVG path data (the "d" text of laser-project paths and glyph outlines) as polylines: an
// ordered list of sub-paths, each an ordered list of points in the path's own coordinates.
// Curves take 16 points per segment and arcs 16 to 32; nothing is transformed or flipped.

#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace vf {

// One sub-path: at least one point (a lone moveto stays a sub-path of one point).
using PathPolyline = std::vector<scene::Vec2>;

// Never fails and never logs: text it cannot use is skipped, and an unusable text gives an
// empty list. All arithmetic is single precision. Follows the SVG 1.1 grammar for compact arc
// flags, negative arc radii, drawing after a close and repeated smooth curves; a path that
// starts without a moveto starts at its first drawn point. Every point is finite: a point
// that overflows is left out, and a number beyond the float range ends its command group.
std::vector<PathPolyline> parseSVGPathData(std::string_view pathData);

}  // namespace vf

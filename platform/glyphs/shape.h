#pragma once
// Filled, optionally extruded 2D paths as scene geometry.

#include <memory>

#include "platform/glyphs/path.h"
#include "platform/glyphs/tessellation.h"
#include "platform/scene/geometry.h"

namespace vf::glyphs {

// The region `path` fills by `fillRule`, its curves flattened to `flatness`. A depth of 0
// gives one element, the face at z 0 facing +Z. A positive depth gives the elements front
// (z = +depth/2, facing +Z), back (z = -depth/2, facing -Z) and sides (outward normals),
// sharing one vertex and one normal source. A path that fills nothing gives a geometry with
// no elements. The bounding box is the vertices' box.
std::shared_ptr<scene::Geometry> makeShape(const Path& path, double extrusionDepth,
                                           double flatness = kDefaultFlatness,
                                           FillRule fillRule = FillRule::nonZero);

}  // namespace vf::glyphs

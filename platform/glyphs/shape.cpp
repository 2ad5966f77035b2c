/*
 * Flattens a path, triangulates its contours and passes the mesh to an extrusion builder, placed
 * at the origin.
 */
#include "platform/glyphs/shape.h"

#include "platform/glyphs/detail/extrusion.h"

namespace vf::glyphs {

std::shared_ptr<scene::Geometry> makeShape(const Path& path, double extrusionDepth, double flatness,
                                           FillRule fillRule) {
  const std::vector<Contour> contours = path.flatten(flatness);
  detail::ExtrusionBuilder builder(extrusionDepth);
  // Side walls follow the outline, which costs a second tessellator pass, so a flat face skips it.
  const bool walls = builder.depth() > 0;
  const detail::FlatMesh mesh = detail::makeFlatMesh(tessellate(contours, fillRule, walls));
  builder.add(mesh, Point2{0.0});
  return builder.build();
}

}  // namespace vf::glyphs

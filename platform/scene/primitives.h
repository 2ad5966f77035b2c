#pragma once
// Built-in shapes with vertex, normal and texcoord sources, triangle elements and one default
// material (white, Blinn) to restyle through firstMaterial().
// Extruded text and filled paths are in platform/glyphs.

#include <memory>

#include "platform/scene/geometry.h"

namespace vf::scene {

// A box centred at the origin, width along x, height along y, length along z.
// Six faces, each its own element (front, right, back, left, top, bottom), so materials can
// differ per face; a chamfer radius is accepted and currently drawn square.
std::shared_ptr<Geometry> makeBox(double width, double height, double length,
                                  double chamferRadius = 0);

// A UV sphere centred at the origin: `segmentCount` segments around, half as many rings.
std::shared_ptr<Geometry> makeSphere(double radius, int segmentCount = 48);

// A rectangle centred at the origin in the XY plane, facing +Z; texcoord (0,0) at the top
// left corner (-w/2, +h/2) so an image shows upright.
std::shared_ptr<Geometry> makePlane(double width, double height);

}  // namespace vf::scene

#pragma once
// The scene view's own camera control for the scene-view orbit style (drawings, laser
// projects): a target the camera looks at, panning that carries the target along, dolly
// toward a screen point, framing a set of nodes, and a turntable orbit about the target.
//
// The point of view it moves is expected to be a child of the scene's root node, so its
// position and orientation are world values.

#include <memory>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/scene/math.h"

namespace vf::scene {
class Node;
}

namespace vf {

class DefaultCameraController {
 public:
  static constexpr float kOrbitRadiansPerPoint = 0.005f;

  // The point the camera turns about; presets and camera distances are measured from it.
  scene::Vec3 target{0.0f, 0.0f, 0.0f};

  // Moves the camera by x along its right axis, y along its up axis and z along its viewing
  // direction (scene units), and the target with it, so the distance to the target stays.
  void translateInCameraSpace(scene::Node& pointOfView, float x, float y, float z);

  // Moves the camera along the ray through `screenPoint` (points, y down, in a viewport of
  // `viewport`) so that its distance to the target becomes max(0.001, distance * e^amount):
  // a negative amount moves closer. The target stays.
  void dolly(scene::Node& pointOfView, float amount, Point screenPoint, Size viewport);

  // Aims at the centre of the nodes' world box (presentation values) and backs off along the
  // current viewing direction until the box's bounding sphere fits the smaller field of view;
  // an orthographic camera gets the scale that fits the sphere into the shorter side.
  void frameNodes(scene::Node& pointOfView, const std::vector<std::shared_ptr<scene::Node>>& nodes,
                  Size viewport);

  // The built-in orbit: turns the camera about the target, around world Z for horizontal
  // travel and up or down for vertical travel (kept short of the poles), world Z up.
  void orbit(scene::Node& pointOfView, float dx, float dy);
};

}  // namespace vf

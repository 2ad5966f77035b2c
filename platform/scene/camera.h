#pragma once
// A camera looks down its node's local -Z axis with +Y up.

#include <memory>
#include <string>

#include "platform/scene/math.h"

namespace vf::scene {

struct Camera {
  static std::shared_ptr<Camera> make() { return std::make_shared<Camera>(); }

  std::string name;
  // Vertical field of view, degrees.
  double fieldOfView = 60.0;
  double zNear = 1.0;
  double zFar = 100.0;
  bool usesOrthographicProjection = false;
  // Half the visible height in scene units (orthographic only); half the width is scale * aspect.
  double orthographicScale = 1.0;

  // Horizontal field of view (degrees) for a viewport of the given aspect (width / height).
  double horizontalFieldOfView(double aspect) const;
  // OpenGL clip-space projection for the aspect, using zNear and zFar as stored.
  Mat4 projectionMatrix(double aspect) const;
  // The same with an explicit depth range (an orthographic camera may use a negative near).
  Mat4 projectionMatrix(double aspect, double nearPlane, double farPlane) const;
};

}  // namespace vf::scene

#pragma once
// The turntable camera of the scene view: the camera circles a focal point on a sphere given
// by two angles and a radius, with world Z up. It only holds numbers; the scene view places
// and aims the camera node from them after every zoom, orbit, pan, preset and framing step.

#include "platform/scene/math.h"

namespace vf {

class SceneCameraController {
 public:
  // The start angles are those of the direction normalize(0.8, -0.8, 0.7), the home view.
  static constexpr float kStartAzimuth = -0.78539819f;
  static constexpr float kStartElevation = 0.5540695f;

  scene::Vec3 focalPoint{0.0f, 0.0f, 0.0f};
  float azimuth = kStartAzimuth;      // about world Z, from +X towards +Y (radians)
  float elevation = kStartElevation;  // above the XY plane (radians), never clamped
  float distance = 10.0f;             // radius of the sphere (scene units)
  float orbitSensitivity = 0.005f;    // radians per point of mouse travel

  // focalPoint + distance * (cos e cos a, cos e sin a, sin e).
  scene::Vec3 position() const;
  // The camera's up direction in the view plane: (-cos a sin e, -sin a sin e, cos e).
  scene::Vec3 upVector() const;
  // The camera's right direction, (-sin a, cos a, 0).
  scene::Vec3 rightVector() const;
  // Moves the focal point (and so the camera) in the view plane by scene units:
  // focalPoint -= dx * right + dy * up.
  void pan(float dx, float dy);
};

}  // namespace vf

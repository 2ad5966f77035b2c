#include "ui/scene_camera_controller.h"

#include <cmath>

namespace vf {

scene::Vec3 SceneCameraController::position() const {
  const float ce = std::cos(elevation);
  return focalPoint + distance * scene::Vec3(ce * std::cos(azimuth), ce * std::sin(azimuth),
                                             std::sin(elevation));
}

scene::Vec3 SceneCameraController::rightVector() const {
  return {-std::sin(azimuth), std::cos(azimuth), 0.0f};
}

scene::Vec3 SceneCameraController::upVector() const {
  // normalize(cross(right, forward)) worked out; the closed form stays finite where the
  // forward direction is parallel to world Z.
  const float se = std::sin(elevation);
  return {-std::cos(azimuth) * se, -std::sin(azimuth) * se, std::cos(elevation)};
}

void SceneCameraController::pan(float dx, float dy) {
  focalPoint -= dx * rightVector() + dy * upVector();
}

}  // namespace vf

/*
 * Turns a camera's stored settings into a clip-space projection in single precision. An unusable
 * aspect or an empty depth range is replaced on local copies first, while the arithmetic is still
 * in double, and the camera's own fields stay as set.
 */
#include "platform/scene/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace vf::scene {

namespace {

// A degenerate viewport or depth range would put NaN or Inf into every vertex on screen.
double usableAspect(double aspect) {
  return aspect > 0 && std::isfinite(aspect) ? aspect : 1.0;
}

void separate(double& nearPlane, double& farPlane) {
  // The step grows with the near distance so that it survives the later narrowing to float: near =
  // far = 1000 gives far = 1000.001.
  if (farPlane == nearPlane) farPlane = nearPlane + 1e-6 * std::max(1.0, std::abs(nearPlane));
}

}  // namespace

double Camera::horizontalFieldOfView(double aspect) const {
  const double halfVertical = glm::radians(fieldOfView) / 2;
  // The aspect scales the tangent of the half-angle, not the angle: 60 degrees at aspect 2 gives
  // about 98.2, not 120.
  return glm::degrees(2 * std::atan(std::tan(halfVertical) * usableAspect(aspect)));
}

Mat4 Camera::projectionMatrix(double aspect) const {
  return projectionMatrix(aspect, zNear, zFar);
}

Mat4 Camera::projectionMatrix(double aspect, double nearPlane, double farPlane) const {
  aspect = usableAspect(aspect);
  separate(nearPlane, farPlane);
  if (usesOrthographicProjection) {
    const double h = orthographicScale;
    const double w = h * aspect;
    return glm::ortho(static_cast<float>(-w), static_cast<float>(w), static_cast<float>(-h),
                      static_cast<float>(h), static_cast<float>(nearPlane),
                      static_cast<float>(farPlane));
  }
  return glm::perspective(static_cast<float>(glm::radians(fieldOfView)), static_cast<float>(aspect),
                          static_cast<float>(nearPlane), static_cast<float>(farPlane));
}

}  // namespace vf::scene

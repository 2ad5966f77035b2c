/*
 * Moves a scene node that serves as the camera, measuring everything from one shared target point.
 * The target is the only state kept between calls: panning and framing write it, while dolly and
 * orbit only read it. Position and orientation are read afresh from the node on each call, so
 * other code may move the camera in between. The camera looks along its local negative Z, with X
 * to the right and Y up. Dolly, framing and orbit return before writing anything when the distance
 * they start from is unusable.
 */
#include "ui/default_camera_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/node.h"

namespace vf {
namespace {

constexpr double kPi = 3.14159265358979323846;

scene::Vec3 cameraAxis(const scene::Node& pointOfView, const scene::Vec3& localAxis) {
  return glm::normalize(pointOfView.orientation() * localAxis);
}

// An empty viewport counts as square, which avoids a division by zero; 800 x 400 gives 2.
double aspectOf(Size viewport) {
  return viewport.height > 0 && viewport.width > 0 ? viewport.width / viewport.height : 1.0;
}

}  // namespace

void DefaultCameraController::translateInCameraSpace(scene::Node& pointOfView, float x, float y,
                                                     float z) {
  // Positive z goes forward because the camera looks along its local negative Z.
  const scene::Vec3 offset = x * cameraAxis(pointOfView, {1, 0, 0}) +
                             y * cameraAxis(pointOfView, {0, 1, 0}) +
                             z * cameraAxis(pointOfView, {0, 0, -1});
  pointOfView.setPosition(pointOfView.position() + offset);
  target += offset;
}

void DefaultCameraController::dolly(scene::Node& pointOfView, float amount, Point screenPoint,
                                    Size viewport) {
  const scene::Vec3 position = pointOfView.position();
  const float distance = glm::length(target - position);
  if (!std::isfinite(distance) || !std::isfinite(amount)) return;
  // The exponential makes steps proportional: at distance 10 an amount of -0.693 gives about 5,
  // and +0.693 then gives 10 again.
  const float newDistance = std::max(0.001f, distance * std::exp(amount));

  // The ray through the screen point, from the camera's field of view (the centre of the
  // viewport is the viewing direction).
  scene::Vec3 ray = cameraAxis(pointOfView, {0, 0, -1});
  if (const auto& camera = pointOfView.camera();
      camera && viewport.width > 0 && viewport.height > 0 && !camera->usesOrthographicProjection) {
    // Dividing by 360 halves the angle and turns degrees into radians: 60 degrees gives tan(30°),
    // about 0.577. Below, x = 600 in a width of 800 becomes 0.5, and y is flipped because screen y
    // grows downward.
    const double halfHeight = std::tan(camera->fieldOfView * kPi / 360.0);
    const double nx =
        (screenPoint.x / viewport.width * 2.0 - 1.0) * halfHeight * aspectOf(viewport);
    const double ny = (1.0 - screenPoint.y / viewport.height * 2.0) * halfHeight;
    ray = glm::normalize(ray + static_cast<float>(nx) * cameraAxis(pointOfView, {1, 0, 0}) +
                         static_cast<float>(ny) * cameraAxis(pointOfView, {0, 1, 0}));
  }
  pointOfView.setPosition(position + ray * (distance - newDistance));
}

void DefaultCameraController::frameNodes(scene::Node& pointOfView,
                                         const std::vector<std::shared_ptr<scene::Node>>& nodes,
                                         Size viewport) {
  scene::BoundingBox box;
  for (const auto& node : nodes) {
    const scene::BoundingBox local = node->boundingBox();
    // Boxes are local to their node, so each is brought into world space before merging; invalid
    // ones are skipped.
    if (local.valid) box.include(local.transformed(node->presentationWorldTransform()));
  }
  if (!box.valid) return;
  const scene::Vec3 center = box.center();
  // The half diagonal in doubles (a float overflows squaring it beyond about 1e19).
  const double radius = std::max(0.001, glm::length(glm::dvec3(box.max) - glm::dvec3(center)));

  const double aspect = aspectOf(viewport);
  double fieldOfView = 60.0;
  if (const auto& camera = pointOfView.camera()) fieldOfView = camera->fieldOfView;
  const double vertical = fieldOfView * kPi / 180.0;
  const double horizontal = 2.0 * std::atan(std::tan(vertical / 2.0) * aspect);
  const double half = std::min(vertical, horizontal) / 2.0;
  // The sine, not the tangent, because the view's edges must touch the sphere. With 60 degrees and
  // aspect 2 the vertical angle is smaller, so half is 30 degrees and the distance is twice the
  // radius.
  const double distance = radius / std::max(1e-6, std::sin(half));
  // Written as a negation so that NaN is refused too, before target or camera changes.
  if (!(distance <= std::numeric_limits<float>::max())) return;

  target = center;
  pointOfView.setPosition(center -
                          cameraAxis(pointOfView, {0, 0, -1}) * static_cast<float>(distance));
  // Distance does not change the size of an orthographic picture, so the scale does the fitting:
  // radius 10 at aspect 0.5 gives 20.
  if (const auto& camera = pointOfView.camera(); camera && camera->usesOrthographicProjection)
    camera->orthographicScale = radius / std::min(1.0, aspect);
}

void DefaultCameraController::orbit(scene::Node& pointOfView, float dx, float dy) {
  const scene::Vec3 offset = pointOfView.position() - target;
  const float distance = glm::length(offset);
  // The negation also catches NaN; a zero distance would break the division below.
  if (!(distance > 0.0f) || !std::isfinite(distance)) return;
  const float limit = static_cast<float>(kPi / 2.0) - 0.001f;
  // Straight above or below the target the offset has no direction about Z; the screen's up
  // then tells from which side the camera looks, so the first step does not turn the picture.
  float startAzimuth = std::atan2(offset.y, offset.x);
  if (std::hypot(offset.x, offset.y) < 1e-4f * distance) {
    const scene::Vec3 up = cameraAxis(pointOfView, {0, 1, 0});
    // Seen from above with the screen's up along +Y, the camera belongs on the -Y side, so the
    // azimuth starts at -90 degrees.
    const float side = offset.z > 0 ? -1.0f : 1.0f;
    startAzimuth = std::atan2(side * up.y, side * up.x);
  }
  const float azimuth = startAzimuth - kOrbitRadiansPerPoint * dx;
  // The inner clamp absorbs rounding that would make asin return NaN. The outer one stops short of
  // the poles, where the viewing direction would be parallel to the up vector given to lookAt.
  const float elevation = std::clamp(
      std::asin(std::clamp(offset.z / distance, -1.0f, 1.0f)) + kOrbitRadiansPerPoint * dy, -limit,
      limit);
  const float ce = std::cos(elevation);
  pointOfView.setPosition(target + distance * scene::Vec3(ce * std::cos(azimuth),
                                                          ce * std::sin(azimuth),
                                                          std::sin(elevation)));
  pointOfView.lookAt(target, {0, 0, 1}, {0, 0, -1});
}

}  // namespace vf

/*
 * Turns scrolls, drags, presets and layout passes into a camera placement, in one of two ways
 * chosen by whether cameraController_ holds a value. With it, an event changes the focal point,
 * angles or radius, and placeTurntableCamera() rewrites the node from them. Without it, the node
 * itself is moved, mostly through defaultController_ and relative to its target. Orthographic zoom
 * is kept apart in the camera's scale, because distance does not change the size of things in that
 * projection.
 */
#include "ui/scene_view_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/revision.h"
#include "platform/scene/scene.h"
#include "platform/scene/transaction.h"

namespace vf {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultFieldOfView = 60.0;

bool isFinite(const scene::Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Gives null both for a missing node and for a node without a camera, so callers need one test.
// The pointer does not own the camera and is meant for use within a single call.
scene::Camera* cameraOf(const std::shared_ptr<scene::Node>& node) {
  return node ? node->camera().get() : nullptr;
}

// Turntable angles of each preset.
struct TurntableAngles {
  float azimuth;
  float elevation;
};

TurntableAngles turntableAngles(CameraViewPreset preset) {
  switch (preset) {
    case CameraViewPreset::topDown:
      // Stopping 0.01 rad short of straight up keeps cos(elevation) positive and the view
      // direction off the Z axis, so placeTurntableCamera() can use world Z as up without its
      // fallback.
      return {0.0f, static_cast<float>(kPi / 2.0 - 0.01)};
    case CameraViewPreset::front:
      return {static_cast<float>(-kPi / 2.0), 0.001f};
    case CameraViewPreset::home:
      break;
  }
  // The direction (0.8, -0.8, 0.7) has squared length 0.64 + 0.64 + 0.49 = 1.77, so its elevation
  // is asin(0.7 / 1.330), about 0.554 rad, the same as kStartElevation.
  return {static_cast<float>(-kPi / 4.0), static_cast<float>(std::asin(0.7 / std::sqrt(1.77)))};
}

// Viewing direction and up vector of each preset in the scene-view style.
struct PresetFrame {
  scene::Vec3 direction;
  scene::Vec3 up;
};

PresetFrame presetFrame(CameraViewPreset preset) {
  switch (preset) {
    case CameraViewPreset::topDown:
      // Up is +Y here because the view runs along Z, and an up vector parallel to the view
      // direction would leave the roll undefined.
      return {{0, 0, -1}, {0, 1, 0}};
    case CameraViewPreset::front:
      return {{0, 1, 0}, {0, 0, 1}};
    case CameraViewPreset::home:
      break;
  }
  return {glm::normalize(scene::Vec3(-0.8f, 0.8f, -0.7f)), {0, 0, 1}};
}

}  // namespace

SceneViewCamera::SceneViewCamera(ModelCapabilities type, ModelColors colors)
    : fileType(std::move(type)), colors_(std::move(colors)) {
  configureCameraInteraction();
}

void SceneViewCamera::configureCameraInteraction() {
  if (fileType.cameraOrbitStyle == CameraOrbitStyle::turntable) {
    allowsCameraControl_ = false;
    rendersContinuously_ = true;
    if (!cameraController_) cameraController_.emplace();
  } else {
    allowsCameraControl_ = true;
    rendersContinuously_ = false;
    // Dropping the controller discards its angles, focal point and distance, so a later return to
    // turntable starts again from the defaults.
    cameraController_.reset();
  }
}

double SceneViewCamera::aspect() const {
  return bounds.height > 0 ? bounds.width / bounds.height : 1.0;
}

// --- turntable placement

void SceneViewCamera::placeTurntableCamera() {
  if (!pointOfView || !cameraController_) return;
  const SceneCameraController& controller = *cameraController_;
  const scene::Vec3 position = controller.position();
  pointOfView->setPosition(position);

  // Elevation is not clamped, so a drag can carry the camera over the pole. At 100 degrees the
  // cosine is about -0.17 and up becomes -Z, which keeps the motion continuous instead of turning
  // the picture by half a turn.
  scene::Vec3 up =
      std::cos(controller.elevation) >= 0.0f ? scene::Vec3(0, 0, 1) : scene::Vec3(0, 0, -1);
  // Looking straight along the up axis leaves look-at without a frame; the controller's own
  // up vector (built from its right vector) is perpendicular to the view and stays finite.
  const scene::Vec3 forward = controller.focalPoint - position;
  const float forwardLength = glm::length(forward);
  if (forwardLength > 0.0f && glm::length(glm::cross(forward / forwardLength, up)) < 1e-6f) {
    const scene::Vec3 fallback = controller.upVector();
    if (isFinite(fallback)) up = fallback;
  }
  pointOfView->lookAt(controller.focalPoint, up, {0, 0, -1});
}

void SceneViewCamera::updateClippingPlanes() {
  scene::Camera* camera = cameraOf(pointOfView);
  if (!cameraController_ || !camera) return;
  const double distance = cameraController_->distance;
  // Both planes follow the distance, which keeps the far to near ratio at 10000: distance 10 gives
  // 0.01 and 100. Below distance 1 the near plane stays at 0.001, so it never reaches zero.
  camera->zNear = std::max(0.001, distance * 0.001);
  camera->zFar = distance * 10.0;
  scene::bumpRevision();
}

double SceneViewCamera::cameraTargetDistance() const {
  if (!pointOfView) return 0.001;
  const scene::Vec3 offset = pointOfView->presentationWorldPosition() - defaultController_.target;
  // The floor keeps the pan steps and the orthographic scale derived from this distance above zero
  // when the camera sits on its target.
  return std::max(0.001, static_cast<double>(glm::length(offset)));
}

// --- zoom

bool SceneViewCamera::scrollWheel(double scrollingDeltaY) {
  scene::Camera* camera = cameraOf(pointOfView);
  if (cameraController_) {
    // An exponential factor makes zoom proportional and reversible: a scroll of 10 gives about
    // 0.905, taking distance 10 to 9.05, and a scroll of -10 brings it back. The 0.01 floor keeps
    // the camera from reaching the focal point, where it would have no view direction.
    const float factor = std::exp(-0.01f * static_cast<float>(scrollingDeltaY));
    cameraController_->distance = std::max(cameraController_->distance * factor, 0.01f);
    if (!pointOfView) return true;
    placeTurntableCamera();
    updateClippingPlanes();
    // Moving closer does not enlarge an orthographic picture, so the same factor is applied to the
    // scale as well. The distance still changes, since the clipping planes depend on it.
    if (camera && camera->usesOrthographicProjection) {
      camera->orthographicScale =
          std::max(std::min(camera->orthographicScale * static_cast<double>(factor),
                            kOrthographicZoomMaxScale),
                   kOrthographicZoomMinScale);
    }
    return true;
  }
  if (!camera) return false;
  if (camera->usesOrthographicProjection) {
    camera->orthographicScale =
        std::max(std::min(std::exp(-0.01 * scrollingDeltaY) * camera->orthographicScale,
                          kOrthographicZoomMaxScale),
                 kOrthographicZoomMinScale);
    scene::bumpRevision();
  } else {
    defaultController_.dolly(*pointOfView, -0.01f * static_cast<float>(scrollingDeltaY),
                             {bounds.width / 2.0, bounds.height / 2.0}, bounds);
  }
  return true;
}

// --- orbit and pan

void SceneViewCamera::mouseDragged(double deltaX, double deltaY) {
  if (cameraController_) {
    // At the default sensitivity 100 points turn the camera by 0.5 rad. Dragging right lowers the
    // azimuth and dragging down raises the camera, so the model appears to turn with the pointer.
    cameraController_->azimuth -= cameraController_->orbitSensitivity * static_cast<float>(deltaX);
    cameraController_->elevation +=
        cameraController_->orbitSensitivity * static_cast<float>(deltaY);
    placeTurntableCamera();
    return;
  }
  if (fileType.supportsOrbit) {
    if (pointOfView)
      defaultController_.orbit(*pointOfView, static_cast<float>(deltaX),
                               static_cast<float>(deltaY));
    return;
  }
  // Types that do not support orbit pan with the left button too.
  panCamera(deltaX, deltaY);
}

void SceneViewCamera::rightMouseDragged(double deltaX, double deltaY) {
  panCamera(deltaX, deltaY);
}

void SceneViewCamera::panCamera(double deltaX, double deltaY) {
  if (cameraController_) {
    const scene::Camera* camera = cameraOf(pointOfView);
    const double fieldOfView = camera ? camera->fieldOfView : kDefaultFieldOfView;
    // One point of travel is worth the height visible at the focal distance divided by the view
    // height; fieldOfView * pi / 360 is half the angle in radians. With distance 10, 60 degrees
    // and 600 points, that is 2 * 10 * 0.577 / 600, about 0.019 units, so the focal plane keeps up
    // with the pointer.
    const double step = 2.0 * cameraController_->distance * std::tan(fieldOfView * kPi / 360.0) /
                        std::max(1.0, bounds.height);
    // deltaY is negated because it grows downward while the controller's up vector points up.
    cameraController_->pan(static_cast<float>(deltaX * step), static_cast<float>(-deltaY * step));
    placeTurntableCamera();
    return;
  }
  if (!pointOfView) return;
  const double step = fileType.cameraPanStyle == CameraPanStyle::worldSpace ? worldSpacePanScale()
                                                                            : cameraSpacePanScale();
  // The camera moves against the pointer so that the content moves with it, hence the minus on x;
  // y has none because its direction is already reversed.
  defaultController_.translateInCameraSpace(*pointOfView, static_cast<float>(-deltaX * step),
                                            static_cast<float>(deltaY * step), 0.0f);
}

double SceneViewCamera::worldSpacePanScale() const {
  const scene::Camera* camera = cameraOf(pointOfView);
  if (!camera) return 0.001;
  const double height = std::max(1.0, bounds.height);
  // The orthographic scale is half the visible height, so twice the scale over the height in
  // points is one point: scale 5 in a 500 point view gives 0.02.
  if (camera->usesOrthographicProjection) return 2.0 * camera->orthographicScale / height;
  return 2.0 * cameraTargetDistance() * std::tan(camera->fieldOfView * kPi / 180.0 * 0.5) / height;
}

double SceneViewCamera::cameraSpacePanScale() const {
  const scene::Camera* camera = cameraOf(pointOfView);
  if (camera && camera->usesOrthographicProjection)
    return fileType.supportsOrbit ? 0.005 : camera->orthographicScale * 0.003;
  return cameraTargetDistance() * static_cast<double>(kRightDragTranslationPerUnitDistance);
}

// --- projection

void SceneViewCamera::applyProjectionMode(CameraProjectionMode mode) {
  scene::Camera* camera = cameraOf(pointOfView);
  if (!camera) return;
  if (mode == CameraProjectionMode::orthographic) {
    // The scale is worked out only on entering orthographic, as half the height seen at the
    // measured distance: distance 10 at 60 degrees gives about 5.77. updateSceneViewCamera() calls
    // this on each update, and computing it again would overwrite the current zoom.
    if (!camera->usesOrthographicProjection) {
      camera->orthographicScale = std::max(
          0.001, cameraTargetDistance() * std::tan(camera->fieldOfView * kPi / 180.0 * 0.5));
    }
    camera->usesOrthographicProjection = true;
  } else {
    camera->usesOrthographicProjection = false;
  }
  scene::bumpRevision();
}

// --- presets

void SceneViewCamera::applyCameraPreset(CameraViewPreset preset, bool animated) {
  if (!pointOfView) return;
  if (cameraController_) {
    const TurntableAngles angles = turntableAngles(preset);
    cameraController_->azimuth = angles.azimuth;
    cameraController_->elevation = angles.elevation;
    if (animated) {
      // The block limits the transaction to the node's placement; it has ended by the time
      // updateClippingPlanes() runs. Only the angles change, so the focal point and distance carry
      // over.
      scene::Transaction transaction;
      scene::Transaction::setAnimationDuration(kCameraPresetAnimationDuration);
      scene::Transaction::setTimingFunction(scene::TimingFunction::easeInEaseOut);
      placeTurntableCamera();
    } else {
      placeTurntableCamera();
    }
    updateClippingPlanes();
    return;
  }

  const PresetFrame frame = presetFrame(preset);
  const scene::Vec3 target = defaultController_.target;
  const float distance = static_cast<float>(cameraTargetDistance());
  const scene::Vec3 position = target - distance * frame.direction;
  // A scratch node works out the orientation, so pointOfView gets its final position and rotation
  // together inside the transaction below, without being aimed from its old place first.
  const auto aim = scene::Node::make();
  aim->setPosition(position);
  aim->lookAt(target, frame.up, {0, 0, -1});

  scene::Transaction transaction;
  scene::Transaction::setAnimationDuration(animated ? kCameraPresetAnimationDuration : 0.0);
  scene::Transaction::setTimingFunction(scene::TimingFunction::easeInEaseOut);
  pointOfView->setPosition(position);
  pointOfView->setOrientation(aim->orientation());
}

// --- framing

void SceneViewCamera::layout() {
  // The negated comparisons also turn away a NaN size.
  if (hasFramedInitialView || !(bounds.width > 0) || !(bounds.height > 0) || !scene) return;
  if (cameraController_) {
    frameInitialView(*cameraController_);
  } else {
    frameSceneNodes();
  }
  // Set even if the framing step returned early, for example because no node has geometry, so such
  // a scene is not tried again at each layout pass.
  hasFramedInitialView = true;
}

void SceneViewCamera::frameInitialView(SceneCameraController& controller) {
  scene::Camera* camera = cameraOf(pointOfView);
  if (!camera) return;
  const scene::Node& root = *scene->rootNode();
  const WorldBounds box = worldBounds(root);
  const auto marker = root.childNode("cameraFocalPoint", false);
  // A marker moves only the centre of rotation; the distance below still comes from the box's
  // radius. The angles are left alone, so a preset applied before the first layout survives
  // framing.
  controller.focalPoint = marker ? marker->worldPosition() : box.center;

  const float radius = box.radius;
  if (!(radius > 0.0f)) return;
  const double vertical = camera->fieldOfView * kPi / 180.0;
  // The tighter of the two angles decides the distance, and 0.8 lets the radius fill 80 percent of
  // the half view. With radius 1 and 60 degrees, aspect 2 gives 1 / (0.8 * 0.577), about 2.17,
  // while aspect 0.5 narrows the half-angle tangent to 0.289 and gives about 4.33.
  const double horizontal = 2.0 * std::atan(std::tan(vertical / 2.0) * aspect());
  const double narrowest = std::min(horizontal, vertical);
  controller.distance =
      static_cast<float>(radius / std::max(0.001, 0.8 * std::tan(narrowest / 2.0)));
  placeTurntableCamera();
  updateClippingPlanes();
  // A portrait view fits the sphere into its width, not its height.
  if (camera->usesOrthographicProjection)
    camera->orthographicScale = radius / (0.8 * std::min(1.0, aspect()));
}

void SceneViewCamera::frameSceneNodes() {
  const auto nodes = scene->rootNode()->childNodes(
      [](const scene::Node& node) { return node.geometry() != nullptr; });
  if (nodes.empty() || !pointOfView) return;
  defaultController_.frameNodes(*pointOfView, nodes, bounds);
  if (scene::Camera* camera = cameraOf(pointOfView)) {
    const double distance = std::max(
        0.001,
        static_cast<double>(glm::length(pointOfView->worldPosition() - defaultController_.target)));
    camera->zNear = std::max(0.001, 0.001 * distance);
    camera->zFar = 10.0 * distance;
    scene::bumpRevision();
  }
}

SceneViewCamera::WorldBounds SceneViewCamera::worldBounds(const scene::Node& node) {
  scene::BoundingBox box;
  const auto nodes = node.childNodes([](const scene::Node& n) { return n.geometry() != nullptr; });
  for (const auto& child : nodes) {
    const scene::BoundingBox local = child->boundingBox();
    const scene::Mat4 toWorld = child->presentationWorldTransform();
    // The three low bits of corner pick max or min for x, y and z: 5 is binary 101, so max x, min
    // y, max z. All eight are transformed because after a rotation any of them may be the
    // outermost.
    for (int corner = 0; corner < 8; ++corner) {
      const scene::Vec3 p((corner & 1) ? local.max.x : local.min.x,
                          (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z);
      box.include(scene::Vec3(toWorld * scene::Vec4(p, 1.0f)));  // skips non-finite corners
    }
  }
  if (!box.valid) return {scene::Vec3(0.0f), 1.0f};
  const scene::Vec3 center = box.center();
  // The half diagonal in doubles (a float overflows squaring it beyond about 1e19).
  const double radius = glm::length(glm::dvec3(box.max) - glm::dvec3(center));
  return {center, static_cast<float>(std::clamp(
                      radius, 0.001, static_cast<double>(std::numeric_limits<float>::max())))};
}

// --- appearance

void SceneViewCamera::applyAppearance(const ViewAppearance& appearance) {
  backgroundColor_ =
      sceneViewBackground(fileType, colors_, appearance.dark, appearance.windowBackground);
  // Recolouring reads the stored colours and the current scene, so both must be up to date before
  // this is called.
  if (scene) recolorScene(*scene->rootNode(), appearanceColors(colors_, appearance.dark));
  scene::bumpRevision();
}

}  // namespace vf

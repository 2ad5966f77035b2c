#pragma once
// The camera logic of the scene view, free of any window system or GL so it can be tested
// headless: zoom, orbit and pan by orbit style, projection switching, the three presets,
// initial framing, clipping planes and the appearance pass. ModelSceneView feeds it events
// in points (y down) and draws what it leaves in the scene.
//
// Turntable style: a SceneCameraController circles a focal point. Scene-view style: the
// DefaultCameraController pans, dollies, frames and (for types that allow it) orbits.

#include <cstdint>
#include <memory>
#include <optional>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_type.h"
#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/scene/math.h"
#include "ui/default_camera_controller.h"
#include "ui/scene_appearance.h"
#include "ui/scene_camera_controller.h"

namespace vf::scene {
class Scene;
class Node;
}  // namespace vf::scene

namespace vf {

class SceneViewCamera {
 public:
  static constexpr float kRightDragTranslationPerUnitDistance = 0.0017f;
  static constexpr double kOrthographicZoomMinScale = 0.001;
  static constexpr double kOrthographicZoomMaxScale = 10000;
  static constexpr double kCameraPresetAnimationDuration = 0.28;

  // Stores the type and colours and applies the type's orbit style.
  SceneViewCamera(ModelCapabilities fileType, ModelColors colors);

  // --- what the view shows (set by the embedding)
  std::shared_ptr<scene::Scene> scene;
  std::shared_ptr<scene::Node> pointOfView;
  // The view's size in points.
  Size bounds;

  ModelCapabilities fileType;
  const ModelColors& colors() const { return colors_; }
  // Only a new scene brings new colours (the embedding treats it as a new view).
  void setColors(ModelColors colors) { colors_ = std::move(colors); }

  bool hasFramedInitialView = false;
  std::int64_t lastAppliedCameraPresetRequestID = -1;

  // Present exactly while the orbit style is turntable.
  SceneCameraController* cameraController() {
    return cameraController_ ? &*cameraController_ : nullptr;
  }
  const SceneCameraController* cameraController() const {
    return cameraController_ ? &*cameraController_ : nullptr;
  }
  DefaultCameraController& defaultCameraController() { return defaultController_; }
  const DefaultCameraController& defaultCameraController() const { return defaultController_; }

  // The scene-view style hands left drags to the built-in orbit; the turntable draws every
  // frame while it is shown.
  bool allowsCameraControl() const { return allowsCameraControl_; }
  bool rendersContinuously() const { return rendersContinuously_; }
  // Set by applyAppearance().
  const Color& backgroundColor() const { return backgroundColor_; }

  // --- configuration
  // Applies fileType's orbit style: turntable keeps an existing controller and its state.
  void configureCameraInteraction();
  void applyProjectionMode(CameraProjectionMode mode);
  void applyCameraPreset(CameraViewPreset preset, bool animated);
  // Background and node colours for the light or dark look.
  void applyAppearance(const ViewAppearance& appearance);

  // --- events (deltas in points; y grows downward; positive scroll zooms in)
  // Answers false when the event is left to the platform's own handling.
  bool scrollWheel(double scrollingDeltaY);
  void mouseDragged(double deltaX, double deltaY);
  void rightMouseDragged(double deltaX, double deltaY);
  // After a layout pass: frames the scene once per hasFramedInitialView reset, when the size
  // is positive and a scene is set.
  void layout();

  // --- the steps above are made of these
  void updateClippingPlanes();
  double cameraTargetDistance() const;
  double worldSpacePanScale() const;
  double cameraSpacePanScale() const;

  struct WorldBounds {
    scene::Vec3 center;
    float radius;
  };
  // The world box of every descendant with geometry (presentation values; non-finite corners
  // ignored): its centre and half diagonal (at least 0.001); centre 0 and radius 1 when
  // nothing contributes.
  static WorldBounds worldBounds(const scene::Node& node);

 private:
  void placeTurntableCamera();
  void panCamera(double deltaX, double deltaY);
  void frameInitialView(SceneCameraController& controller);
  void frameSceneNodes();
  double aspect() const;

  ModelColors colors_;
  std::optional<SceneCameraController> cameraController_;
  DefaultCameraController defaultController_;
  bool allowsCameraControl_ = false;
  bool rendersContinuously_ = false;
  Color backgroundColor_ = Color::grey(1.0);
};

}  // namespace vf

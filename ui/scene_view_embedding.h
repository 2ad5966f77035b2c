#pragma once
// How a window puts the scene view on screen: the six inputs it hands over, and the two steps
// that bring the view's camera logic in line with them (making the view, updating it). A
// window calls applyInputs() whenever its models change; only a real change runs an update,
// and a camera-preset request is carried out exactly once.

#include <cstdint>
#include <memory>
#include <optional>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_type.h"
#include "ui/scene_view_camera.h"

namespace vf::scene {
class Scene;
}

namespace vf {

struct SceneViewInputs {
  std::shared_ptr<scene::Scene> scene;
  CameraProjectionMode projectionMode = CameraProjectionMode::orthographic;
  std::optional<CameraViewPreset> cameraPreset;
  // A new value is a new preset request.
  std::int64_t cameraPresetRequestID = 0;
  ModelCapabilities fileType;
  ModelColors colors;

  // The scene by identity, the rest by value (the file type's equality ignores its loader).
  friend bool operator==(const SceneViewInputs&, const SceneViewInputs&) = default;
};

// Makes the view's camera logic for the inputs: adds a new camera node (zNear 0.001, zFar
// 1000, at (0, 0, 3) aimed at the origin) to the scene's root, applies the projection and a
// pending preset without animation, and leaves the scene to be framed at the first layout.
std::unique_ptr<SceneViewCamera> makeSceneViewCamera(const SceneViewInputs& inputs);

// Brings existing camera logic up to date: file type and orbit style, projection, a pending
// preset (animated), framing at the next layout, the appearance pass. A scene other than the
// current one is taken like a new view (its own camera node, its colours), so the camera never
// stays in the old scene; otherwise the colours stay those the view was made with.
void updateSceneViewCamera(SceneViewCamera& camera, const SceneViewInputs& inputs,
                           const ViewAppearance& appearance);

}  // namespace vf

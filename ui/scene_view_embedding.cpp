/*
 * Makes the camera logic for a set of inputs and later brings it in line with new ones. Both paths
 * attach a scene, then set the projection, then run a pending preset, and clear
 * hasFramedInitialView so that the next layout() does the framing. The update also applies the
 * appearance, last, so that it reaches a scene attached in the same call.
 */
#include "ui/scene_view_embedding.h"

#include "platform/scene/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {
namespace {

// The point of view a made view adds to its scene.
std::shared_ptr<scene::Node> makeCameraNode() {
  auto camera = scene::Camera::make();
  camera->zNear = 0.001;
  camera->zFar = 1000;
  auto node = scene::Node::make();
  node->setCamera(std::move(camera));
  node->setPosition({0, 0, 3});
  node->lookAt({0, 0, 0});
  return node;
}

void attachScene(SceneViewCamera& view, const std::shared_ptr<scene::Scene>& scene) {
  view.scene = scene;
  view.pointOfView = makeCameraNode();
  // Without a scene the camera node still exists unattached, so projection and preset calls have a
  // camera to act on.
  if (scene) scene->rootNode()->addChildNode(view.pointOfView);
}

// A preset is applied when one is set and its request number is not the last one applied.
void applyPendingPreset(SceneViewCamera& view, const SceneViewInputs& inputs, bool animated) {
  // The last applied number starts at -1, so a first request numbered 0 runs; another update
  // carrying 0 is then skipped.
  if (!inputs.cameraPreset || inputs.cameraPresetRequestID == view.lastAppliedCameraPresetRequestID)
    return;
  view.lastAppliedCameraPresetRequestID = inputs.cameraPresetRequestID;
  view.applyCameraPreset(*inputs.cameraPreset, animated);
}

}  // namespace

std::unique_ptr<SceneViewCamera> makeSceneViewCamera(const SceneViewInputs& inputs) {
  auto view = std::make_unique<SceneViewCamera>(inputs.fileType, inputs.colors);
  attachScene(*view, inputs.scene);
  view->applyProjectionMode(inputs.projectionMode);
  applyPendingPreset(*view, inputs, /*animated=*/false);
  view->hasFramedInitialView = false;
  return view;
}

void updateSceneViewCamera(SceneViewCamera& view, const SceneViewInputs& inputs,
                           const ViewAppearance& appearance) {
  if (inputs.scene != view.scene) {
    attachScene(view, inputs.scene);
    view.setColors(inputs.colors);
  }
  view.fileType = inputs.fileType;
  // Must come before the preset, which takes the turntable or the scene-view path by whether this
  // step left a controller.
  view.configureCameraInteraction();
  view.applyProjectionMode(inputs.projectionMode);
  applyPendingPreset(view, inputs, /*animated=*/true);
  view.hasFramedInitialView = false;
  view.applyAppearance(appearance);
}

}  // namespace vf

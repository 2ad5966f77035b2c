#pragma once
// Small scenes and views of the scene-view camera tests.

#include <memory>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_type.h"
#include "platform/scene/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/primitives.h"
#include "platform/scene/scene.h"
#include "ui/scene_view_embedding.h"

namespace vf::test {

// A scene holding one box of the given size centred at `center`.
inline std::shared_ptr<scene::Scene> boxScene(scene::Vec3 size = {2, 2, 2},
                                              scene::Vec3 center = {0, 0, 0}) {
  auto scene = scene::Scene::make();
  auto box = scene::Node::make(scene::makeBox(size.x, size.y, size.z));
  box->setPosition(center);
  scene->rootNode()->addChildNode(box);
  return scene;
}

// A file type of the scene-view style, as drawings and flat laser projects have.
inline ModelCapabilities drawingType(CameraPanStyle pan = CameraPanStyle::cameraSpace) {
  ModelCapabilities type = STLModelFileType();
  type.displayName = "Drawing";
  type.supportsOrbit = false;
  type.supportsProjectionToggle = false;
  type.supportsCameraPresets = false;
  type.cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  type.cameraPanStyle = pan;
  type.defaultCameraPreset = CameraViewPreset::topDown;
  return type;
}

inline SceneViewInputs inputsFor(
    std::shared_ptr<scene::Scene> scene, ModelCapabilities type = STLModelFileType(),
    CameraProjectionMode projection = CameraProjectionMode::perspective) {
  SceneViewInputs inputs;
  inputs.scene = std::move(scene);
  inputs.projectionMode = projection;
  inputs.cameraPreset = std::nullopt;
  inputs.fileType = std::move(type);
  inputs.colors = ThreeMFColors();
  return inputs;
}

// A made view of the given size, framed.
inline std::unique_ptr<SceneViewCamera> framedView(const SceneViewInputs& inputs,
                                                   Size size = {400, 400}) {
  auto view = makeSceneViewCamera(inputs);
  view->bounds = size;
  view->layout();
  return view;
}

}  // namespace vf::test

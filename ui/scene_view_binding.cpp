/*
 * Rebuilds the whole set of view inputs from the model on a change instead of passing on the one
 * field that changed. The binding holds the scene and colours itself, since the model supplies
 * neither, and its constructor, callbacks and setScene() all end in push().
 */
#include "ui/scene_view_binding.h"

#include "ui/model_scene_view.h"

namespace vf {

SceneViewFactory SceneViewFactory::openGL() {
  return {[](const SceneViewInputs& inputs) -> QWidget* { return new ModelSceneView(inputs); },
          [](QWidget* view, const SceneViewInputs& inputs) {
            // The cast is unchecked, so update may only be given a widget that this factory's own
            // make returned.
            static_cast<ModelSceneView*>(view)->applyInputs(inputs);
          }};
}

SceneViewInputs sceneViewInputs(const ControlsViewModel& model, std::shared_ptr<scene::Scene> scene,
                                ModelColors colors) {
  SceneViewInputs inputs;
  inputs.scene = std::move(scene);
  inputs.projectionMode = model.projectionMode();
  inputs.cameraPreset = model.cameraPreset();
  inputs.cameraPresetRequestID = model.cameraPresetRequestID();
  inputs.fileType = model.capabilities();
  inputs.colors = std::move(colors);
  return inputs;
}

SceneViewBinding::SceneViewBinding(ControlsViewModel& model, ModelSceneView& view)
    : model_(model), view_(view), scene_(view.inputs().scene), colors_(view.inputs().colors) {
  using Field = ControlsViewModel::Field;
  // The callbacks capture this, so the binding must stay at one address while subscribed; scene_
  // and colors_ are already filled in by then.
  subscriptions_ = {model_.subscribe(Field::capabilities, [this] { push(); }),
                    model_.subscribe(Field::projectionMode, [this] { push(); }),
                    model_.subscribe(Field::cameraPreset, [this] { push(); }),
                    model_.subscribe(Field::cameraPresetRequestID, [this] { push(); })};
  push();
}

void SceneViewBinding::setScene(std::shared_ptr<scene::Scene> scene, ModelColors colors) {
  scene_ = std::move(scene);
  colors_ = std::move(colors);
  push();
}

void SceneViewBinding::push() {
  view_.applyInputs(sceneViewInputs(model_, scene_, colors_));
}

}  // namespace vf

#pragma once
// Keeps a scene view in step with a control-panel model: the model's capabilities (as the
// file type), projection, camera preset and request counter, with the window's scene and
// colour set, become the view's inputs whenever one of those fields changes.

#include <array>
#include <functional>
#include <memory>

#include "core/viewer/model_colors.h"
#include "platform/observation/observation_registrar.h"
#include "ui/controls_view_model.h"
#include "ui/scene_view_embedding.h"

class QWidget;

namespace vf {

class ModelSceneView;

// How a window or a preview makes and updates its scene view: the OpenGL view in the application, a
// plain stand-in where tests run without a GPU. An update with another scene (or none) starts
// the view over for it, in the same widget.
struct SceneViewFactory {
  std::function<QWidget*(const SceneViewInputs& inputs)> make;
  std::function<void(QWidget* view, const SceneViewInputs& inputs)> update;

  static SceneViewFactory openGL();
};

// The view inputs of the model's current state.
SceneViewInputs sceneViewInputs(const ControlsViewModel& model, std::shared_ptr<scene::Scene> scene,
                                ModelColors colors);

class SceneViewBinding {
 public:
  // The model and the view must outlive the binding.
  SceneViewBinding(ControlsViewModel& model, ModelSceneView& view);

  // The view's scene and colours are those it was made with until a new scene is given.
  void setScene(std::shared_ptr<scene::Scene> scene, ModelColors colors);

 private:
  void push();

  ControlsViewModel& model_;
  ModelSceneView& view_;
  std::shared_ptr<scene::Scene> scene_;
  ModelColors colors_;
  std::array<observation::Subscription, 4> subscriptions_;
};

}  // namespace vf

#pragma once
// The window of vf-view: the control strip above the scene view, the file's information panel
// floating at the scene's top-right corner, the mouse help below, and a red line for a load
// error. It loads its file through the scene builder off the GUI thread.

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_loader.h"
#include "platform/url/url.h"
#include "ui/controls_view.h"
#include "ui/controls_view_model.h"
#include "ui/model_scene_view.h"
#include "ui/scene_view_binding.h"

namespace vf::tools {

class ViewWindow : public QWidget {
 public:
  explicit ViewWindow(Url url, QWidget* parent = nullptr);
  ~ViewWindow() override;

  void startLoading();
  // Runs once, after the first loaded scene has been framed on screen.
  void setOnSceneShown(std::function<void()> action) { onSceneShown_ = std::move(action); }

  ControlsViewModel& controls() { return controls_; }
  ControlsView* controlStrip() const { return strip_; }
  ModelSceneView* sceneView() const { return sceneView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void present(SceneLoadResult result);
  void showError(const std::exception_ptr& error);
  void placeInfoPanel();
  bool recolor(ColorMode mode);

  Url url_;
  ModelColors colors_;
  ControlsViewModel controls_;
  ControlsView* strip_;
  QWidget* sceneArea_;
  QLabel* status_;
  QLabel* mouseHelp_;
  QLabel* error_;
  ModelSceneView* sceneView_ = nullptr;
  std::unique_ptr<SceneViewBinding> binding_;
  QWidget* infoPanel_ = nullptr;
  SceneLoadResult loaded_;
  std::function<void()> onSceneShown_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vf::tools

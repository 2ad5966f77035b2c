#pragma once
// The pages a viewer window's content and a preview's root view have in common: the scene page
// (the control strip at the top right, the scene area with the one scene view, the mouse help
// beneath it) and the loading page (the busy indicator over "Loading NAME model..."), and the
// centred column their other pages are laid out in.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_info.h"
#include "platform/observation/observation_registrar.h"
#include "ui/scene_view_binding.h"

class QLabel;
class QVBoxLayout;

namespace vf {

class ControlsView;
class ControlsViewModel;
class InfoPanel;
class SceneArea;

namespace scene {
class Scene;
}

// A column that fills `page`, with no margins, and centres what is added to it: it starts with
// a stretch; the caller adds the children and ends it with `addStretch(1)`.
QVBoxLayout* centredColumn(QWidget* page, int spacing);
// Adds `widget` to the column, centred across it at the width it asks for.
void addCentred(QVBoxLayout* column, QWidget* widget);

// The scene page. It makes its one scene view as it is built, with no scene, so that the view is
// part of the window before the window is first shown and the native window is made once with
// GL in it; each scene (or none) reaches that view as an update. The view follows the control
// model's capabilities, projection, camera preset and preset requests.
class ScenePage : public QWidget {
  Q_OBJECT
 public:
  // The information panel shows while the width given to it is at least this.
  static constexpr double kInfoPanelMinimumWidth = 400;

  // The control model must outlive the page; a factory without `make` is the OpenGL view's.
  ScenePage(ControlsViewModel& controls, SceneViewFactory factory, ModelColors colors,
            QWidget* parent = nullptr);
  ~ScenePage() override;

  ControlsView* controlStrip() const { return strip_; }
  SceneArea* sceneArea() const { return sceneArea_; }
  QWidget* sceneView() const;
  InfoPanel* infoPanel() const;
  QLabel* mouseHelpLabel() const { return mouseHelp_; }
  const std::shared_ptr<scene::Scene>& scene() const { return scene_; }

  // The mouse help below the scene, given as markdown.
  void setMouseHelp(const std::string& markdown);
  // The colour set the view's next inputs carry.
  void setColors(ModelColors colors) { colors_ = std::move(colors); }
  // Hands the view another scene (null: none), which starts it over; the same scene again
  // changes nothing. Answers whether the scene changed.
  bool setScene(std::shared_ptr<scene::Scene> scene);
  // The information panel of the file (none without information), shown by the width rule.
  void setFileInfo(const std::optional<ModelFileInfo>& info);
  // The width the panel's rule reads; it counts as infinite until first given, so a first
  // layout shows the panel.
  void setInfoPanelWidth(double width);
  double infoPanelWidth() const { return infoPanelWidth_; }

 private:
  void pushSceneViewInputs();
  void updateInfoPanelVisibility();

  ControlsViewModel& controls_;
  SceneViewFactory factory_;
  ModelColors colors_;
  std::shared_ptr<scene::Scene> scene_;
  double infoPanelWidth_;
  ControlsView* strip_ = nullptr;
  SceneArea* sceneArea_ = nullptr;
  QLabel* mouseHelp_ = nullptr;
  std::vector<observation::Subscription> subscriptions_;
};

// The loading page: a busy indicator over the secondary text "Loading NAME model...".
class LoadingPage : public QWidget {
  Q_OBJECT
 public:
  explicit LoadingPage(QWidget* parent = nullptr);

  QLabel* label() const { return text_; }
  // NAME is the format's display name.
  void setDisplayName(const std::string& displayName);

 private:
  QLabel* text_ = nullptr;
};

}  // namespace vf

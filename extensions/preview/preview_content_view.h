#pragma once
// The preview's root view. It shows one of four states, first match wins: loading (spinner and
// "Loading NAME model..."), the scene (control strip, scene view with the information panel at
// its top-right corner from 400 points of width, mouse help below), an error box, or "No
// preview available". The widget persists; the controller hands it each new state, and the
// measured width survives those updates. Its one scene view is made with the pages, before the
// window is first shown, so the native window and GL surface are made once: each scene (or
// none, away from the scene state) reaches that view as an update.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_info.h"
#include "core/viewer/model_file_type.h"
#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"
#include "ui/scene_view_binding.h"

class QLabel;
class QStackedLayout;

namespace vf {
class BusyIndicator;
class ControlsView;
class ControlsViewModel;
class ErrorBanner;
class SceneArea;
class InfoPanel;
}  // namespace vf

namespace vf::scene {
class Scene;
}

namespace vf::preview {

// What the view shows, as the controller holds it.
struct PreviewState {
  bool isLoading = false;
  std::shared_ptr<scene::Scene> scene;
  std::optional<std::string> errorMessage;
  std::optional<Url> fileURL;
  ModelCapabilities fileType;  // the control panel's capabilities
  std::optional<ModelFileInfo> fileInfo;
  ModelColors colors;
};

class PreviewContentView : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, scene, error, placeholder };

  static constexpr double kInfoPanelMinimumWidth = 400;

  // The control model must outlive the view.
  PreviewContentView(ControlsViewModel& controls, SceneViewFactory sceneView,
                     QWidget* parent = nullptr);
  ~PreviewContentView() override;

  void setState(PreviewState state);

  State state() const { return shown_; }
  // The parts, for tests.
  ControlsView* controlStrip() const { return strip_; }
  QWidget* sceneView() const;
  InfoPanel* infoPanel() const;
  bool isInfoPanelShown() const;
  QLabel* loadingLabel() const { return loadingText_; }
  ErrorBanner* errorBox() const { return errorBox_; }
  QLabel* placeholderLabel() const { return placeholder_; }
  QLabel* mouseHelpLabel() const { return mouseHelp_; }
  double viewWidth() const { return viewWidth_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildScenePage();
  QWidget* buildLoadingPage();
  QWidget* buildErrorPage();
  QWidget* buildPlaceholderPage();
  void showScene();
  void updateInfoPanelVisibility();
  void pushSceneViewInputs();

  ControlsViewModel& controls_;
  SceneViewFactory sceneViewFactory_;
  PreviewState state_;
  State shown_ = State::placeholder;
  std::shared_ptr<scene::Scene> shownScene_;
  // Counts as infinite until first measured, so a first layout shows the panel.
  double viewWidth_;

  QStackedLayout* stack_ = nullptr;
  std::array<QWidget*, 4> pages_{};
  ControlsView* strip_ = nullptr;
  SceneArea* sceneArea_ = nullptr;
  QLabel* mouseHelp_ = nullptr;
  BusyIndicator* busy_ = nullptr;
  QLabel* loadingText_ = nullptr;
  ErrorBanner* errorBox_ = nullptr;
  QLabel* placeholder_ = nullptr;
  std::vector<observation::Subscription> subscriptions_;
};

}  // namespace vf::preview

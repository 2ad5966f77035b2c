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

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_info.h"
#include "core/viewer/model_file_type.h"
#include "platform/url/url.h"
#include "ui/content_pages.h"
#include "ui/scene_view_binding.h"

class QLabel;
class QStackedLayout;

namespace vf {
class ControlsView;
class ControlsViewModel;
class ErrorBanner;
class InfoPanel;
class SceneArea;
class LoadingPage;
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

  static constexpr double kInfoPanelMinimumWidth = ScenePage::kInfoPanelMinimumWidth;

  // The control model must outlive the view.
  PreviewContentView(ControlsViewModel& controls, SceneViewFactory sceneView,
                     QWidget* parent = nullptr);
  ~PreviewContentView() override;

  void setState(PreviewState state);

  State state() const { return shown_; }
  // The parts, for tests.
  ControlsView* controlStrip() const;
  SceneArea* sceneArea() const;
  QWidget* sceneView() const;
  InfoPanel* infoPanel() const;
  bool isInfoPanelShown() const;
  QLabel* loadingLabel() const;
  ErrorBanner* errorBox() const { return errorBox_; }
  QLabel* placeholderLabel() const { return placeholder_; }
  QLabel* mouseHelpLabel() const;
  // Counts as infinite until first measured, so a first layout shows the panel.
  double viewWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildErrorPage();
  QWidget* buildPlaceholderPage();
  void showScene();

  PreviewState state_;
  State shown_ = State::placeholder;

  QStackedLayout* stack_ = nullptr;
  std::array<QWidget*, 4> pages_{};
  ScenePage* scenePage_ = nullptr;
  LoadingPage* loadingPage_ = nullptr;
  ErrorBanner* errorBox_ = nullptr;
  QLabel* placeholder_ = nullptr;
};

}  // namespace vf::preview

#pragma once
// The content of one viewer window. It owns the window's content model and control-panel model,
// and when it comes on screen hands the file's type to the panel, connects the panel's two
// callbacks and starts the first load. It shows one of four states, by precedence: loading, the
// loaded scene (control strip above the scene view, the information panel floating at the
// scene's top-right corner while the column is at least 400 wide, the mouse help below), the
// folder-access prompt, or the empty placeholder; a failure's text stands in a red banner
// beneath. It makes its one scene view with its pages, before the window is first shown, so the
// window's native surface is made once with GL in it: each scene (or none, while loading)
// reaches that view as an update, and a new scene starts the view over.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/viewer/model_colors.h"
#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"
#include "ui/content_model.h"
#include "ui/scene_view_binding.h"
#include "ui/scene_view_embedding.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace vf {
class ControlsView;
class ControlsViewModel;
class ErrorBanner;
class InfoPanel;
class LoadingPage;
class SceneArea;
class ScenePage;
}  // namespace vf

namespace vf::app {

class FileDialogs;

// What a window needs from the application.
struct ViewerServices {
  ContentLoadServices load;
  SceneViewFactory sceneView;
  FileDialogs* fileDialogs = nullptr;
};

class ContentView : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, scene, folderAccess, empty };

  // Starts no load: that happens when the view first comes on screen.
  ContentView(const Url& url, ViewerServices services, QWidget* parent = nullptr);
  ~ContentView() override;

  State state() const { return state_; }
  ContentModel& model() const { return *model_; }
  const std::shared_ptr<ControlsViewModel>& controlsModel() const { return controls_; }

  // The parts, for the window and for tests.
  ControlsView* controlStrip() const;
  SceneArea* sceneArea() const;
  QWidget* sceneView() const;
  InfoPanel* infoPanel() const;
  bool isInfoPanelShown() const;
  QLabel* mouseHelpLabel() const;
  QLabel* loadingLabel() const;
  ErrorBanner* errorBanner() const { return banner_; }
  QPushButton* folderAccessButton() const { return grantButton_; }
  QWidget* statePage(State state) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPages();
  QWidget* buildFolderPage();
  QWidget* buildEmptyPage();

  void onAppear();
  void onDisappear();
  void refresh();
  void refreshInfoPanel();
  void refreshCapabilityTexts();
  void requestFolderAccess();

  ViewerServices services_;
  std::shared_ptr<ContentModel> model_;
  std::shared_ptr<ControlsViewModel> controls_;
  ModelColors colors_;
  std::optional<QString> notice_;  // shown in the banner when the model holds no error
  State state_ = State::empty;

  QStackedLayout* stack_ = nullptr;
  std::array<QWidget*, 4> pages_{};
  ScenePage* scenePage_ = nullptr;
  LoadingPage* loadingPage_ = nullptr;
  QPushButton* grantButton_ = nullptr;
  ErrorBanner* banner_ = nullptr;

  std::vector<observation::Subscription> subscriptions_;
};

}  // namespace vf::app

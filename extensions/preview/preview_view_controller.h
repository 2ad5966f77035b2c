#pragma once
// The preview extension's principal object. A host creates it, asks for its view
// (loadView(), then view() at preferredContentSize()) and asks it to prepare a preview of one
// file, in either order. It takes the same road as a viewer window: the file's type by its
// extension, the control panel set up for it, the colour set of the file, the format's loader
// off the GUI thread, then the scene with its file information or the error text in the view.
// It never reports an error to the host: failures are shown in the view.
//
// Only the newest load publishes: an earlier, slower load that ends later is dropped, and
// every preparePreviewOfFile completion is still called once, without an error. Main thread
// only.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_type.h"
#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"
#include "ui/content_model.h"
#include "ui/scene_view_binding.h"

class QWidget;

namespace vf {
class ControlsViewModel;
}

namespace vf::preview {

class PreviewContentView;

// What the controller uses from its surroundings; tests put fakes in. Missing parts are the
// registry, the load result queue and the OpenGL scene view.
struct PreviewServices {
  ContentLoadServices load;
  SceneViewFactory sceneView;
};

class PreviewViewController : public QObject {
  Q_OBJECT
 public:
  // Called once per request; the error is always null.
  using CompletionHandler = std::function<void(std::exception_ptr)>;

  explicit PreviewViewController(PreviewServices services = {}, QObject* parent = nullptr);
  ~PreviewViewController() override;

  // Builds the root view from the state reached so far. Call once.
  void loadView();
  // The root view; null before loadView(). The controller owns it.
  PreviewContentView* view() const { return view_.get(); }
  QSize preferredContentSize() const { return {800, 800}; }

  // Starts the load of `url` and calls `completion` once it has ended (at once, but never
  // inline, for an extension no format has).
  void preparePreviewOfFile(const Url& url, CompletionHandler completion);

  // --- state, for hosts and tests
  const std::optional<Url>& fileURL() const { return fileURL_; }
  const ModelCapabilities& fileType() const { return fileType_; }
  const ModelColors& colors() const { return colors_; }
  ControlsViewModel& controlsModel() const { return *controls_; }
  const ContentModel& model() const { return *model_; }

 private:
  void load(const Url& url, CompletionHandler completion);
  void onLoadEnded();
  void updateRootView();

  PreviewServices services_;
  std::shared_ptr<ContentModel> model_;
  std::shared_ptr<ControlsViewModel> controls_;
  std::optional<Url> fileURL_;
  ModelCapabilities fileType_;
  ModelColors colors_;
  std::unique_ptr<PreviewContentView> view_;
  std::vector<observation::Subscription> subscriptions_;
};

}  // namespace vf::preview

#include "extensions/preview/preview_view_controller.h"

#include <utility>

#include "core/viewer/color_mode.h"
#include "extensions/preview/preview_content_view.h"
#include "ui/controls_view_model.h"

namespace vf::preview {

PreviewViewController::PreviewViewController(PreviewServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      fileType_(MockModelFileType()),
      colors_(ThreeMFColors()) {
  const ContentLoadServices standard = ContentLoadServices::standard();
  if (!services_.load.fileType) services_.load.fileType = standard.fileType;
  if (!services_.load.mainQueue) services_.load.mainQueue = standard.mainQueue;
  model_ = ContentModel::make(services_.load);
  controls_ = std::make_shared<ControlsViewModel>(
      MockModelFileType(), [](ColorMode) { return false; }, [] {});

  // The callbacks hold the controller weakly: a load or a panel outliving it does nothing.
  QPointer<PreviewViewController> self(this);
  controls_->setApplyColorMode([self](ColorMode mode) {
    if (!self || !self->model_->colorController()) return false;
    self->model_->colorController()->applyColorMode(mode);
    return true;
  });
  controls_->setReloadModel([self] {
    if (self && self->fileURL_) self->load(*self->fileURL_, {});
  });

  using Field = ContentModel::Field;
  for (Field field : {Field::isLoading, Field::scene, Field::errorMessage, Field::fileInfo})
    subscriptions_.push_back(model_->subscribe(field, [this] { updateRootView(); }));
  subscriptions_.push_back(model_->subscribe(Field::isLoading, [this] { onLoadEnded(); }));
}

PreviewViewController::~PreviewViewController() {
  subscriptions_.clear();
  view_.reset();
}

void PreviewViewController::loadView() {
  if (fileURL_) colors_ = modelColors(*fileURL_);
  view_ = std::make_unique<PreviewContentView>(*controls_, services_.sceneView);
  view_->resize(preferredContentSize());
  updateRootView();
}

void PreviewViewController::preparePreviewOfFile(const Url& url, CompletionHandler completion) {
  load(url, std::move(completion));
}

void PreviewViewController::load(const Url& url, CompletionHandler completion) {
  // The completion always comes later, from the main queue, never inside this call.
  auto finished = [queue = services_.load.mainQueue, completion = std::move(completion)] {
    if (completion) queue->post([completion] { completion(nullptr); });
  };
  const std::optional<ModelCapabilities> descriptor = services_.load.fileType(url);
  if (!descriptor) {
    // Nothing changes: the view keeps what it shows ("No preview available" at first).
    finished();
    return;
  }
  fileType_ = *descriptor;
  fileURL_ = url;
  colors_ = modelColors(url);
  controls_->setFileType(*descriptor);
  if (!descriptor->supportsProjectionToggle) {
    // Flat formats are seen from above, and the scene view is asked once more to go there.
    controls_->setProjectionMode(CameraProjectionMode::orthographic);
    controls_->writeCameraPreset(CameraViewPreset::topDown);
    controls_->writeCameraPresetRequestID(controls_->cameraPresetRequestID() + 1);
  }
  // The model clears the previous outcome, checks the URL and runs the loader; only its newest
  // load publishes.
  model_->loadNow(url, controls_->colorMode(), std::move(finished));
  updateRootView();
}

void PreviewViewController::onLoadEnded() {
  if (model_->isLoading() || !model_->scene()) return;
  // The loader's own capabilities when it chose them for this file, else the descriptor's.
  const auto& supplied = model_->capabilities();
  controls_->applyCapabilities(supplied ? *supplied
                                        : ModelCapabilities::copying(fileType_, std::nullopt));
  updateRootView();
}

void PreviewViewController::updateRootView() {
  if (!view_) return;
  PreviewState state;
  state.isLoading = model_->isLoading();
  state.scene = model_->scene();
  state.errorMessage = model_->errorMessage();
  state.fileURL = fileURL_;
  state.fileType = controls_->capabilities();
  state.fileInfo = model_->fileInfo();
  state.colors = colors_;
  view_->setState(std::move(state));
}

}  // namespace vf::preview

// The preview in a window on a real display with the OpenGL scene view, set up the way the
// vistaform-preview host does it, from loading to a scene and through a second file's load to
// its scene: the one native window (and its GL surface) made at first showing lasts through
// every state, and the display never shows it black on the way.

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "extensions/preview/preview_content_view.h"
#include "extensions/preview/preview_view_controller.h"
#include "tests/ui/content_test_support.h"
#include "tests/ui/display_test_support.h"
#include "ui/content_widgets.h"
#include "ui/model_scene_view.h"

namespace vf::preview {
namespace {

using testing::blackShare;
using testing::shownOnScreen;
using testing::spinUntil;
using testing::unlitBoxResult;

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest() {
    PreviewServices services;
    services.load = testing::servicesWith(loader_, {"stl"});
    services.load.mainQueue = &queue_;
    services.sceneView = SceneViewFactory::openGL();
    controller_ = std::make_unique<PreviewViewController>(std::move(services));
    controller_->loadView();
    // The host's window: the root view fills it.
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller_->view());
    window_.resize(controller_->preferredContentSize());
  }
  ~PreviewWindowTest() override {
    window_.hide();
    loader_->releaseAll();
    spinUntil([&] { return !controller_->model().isLoading(); }, std::chrono::seconds(5));
    // The controller owns the view: the window must not delete it as well.
    controller_->view()->setParent(nullptr);
    controller_.reset();
    testing::spinEvents();
  }

  // Runs the event loop until the scene is shown and drawn, watching the display meanwhile.
  bool spinUntilSceneDrawn(ModelSceneView& sceneView, std::uint64_t framesBefore) {
    return spinUntil([&] {
      blackest_ = std::max(blackest_, blackShare(shownOnScreen(window_)));
      return view().state() == PreviewContentView::State::scene &&
             !controller_->model().isLoading() && sceneView.paintedFrameCount() > framesBefore;
    });
  }
  void watchDisplay(int turns) {
    for (int i = 0; i < turns; ++i) {
      testing::spinEvents();
      blackest_ = std::max(blackest_, blackShare(shownOnScreen(window_)));
    }
  }
  PreviewContentView& view() { return *controller_->view(); }

  // A load cannot be cancelled and may post after its test ended: the queue outlives the test.
  testing::CountingMainQueue& queue_ = testing::newCountingMainQueue();
  std::shared_ptr<testing::GatedLoader> loader_ = std::make_shared<testing::GatedLoader>();
  std::unique_ptr<PreviewViewController> controller_;
  QWidget window_;
  double blackest_ = 0;
};

TEST_F(PreviewWindowTest, OneNativeWindowFromLoadingToSceneAndThroughAnotherLoad) {
  // The GL view is part of the window before it is first shown.
  auto* sceneView = qobject_cast<ModelSceneView*>(view().sceneView());
  ASSERT_NE(sceneView, nullptr);
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  controller_->preparePreviewOfFile(Url::fromLocalPath("/models/gear.stl"), {});
  ASSERT_TRUE(loader_->waitForLoads(1));
  EXPECT_EQ(view().state(), PreviewContentView::State::loading);

  QWindow* const native = window_.windowHandle();
  const WId id = window_.winId();
  testing::SurfaceEvents surfaces;
  native->installEventFilter(&surfaces);

  blackest_ = blackShare(shownOnScreen(window_));
  std::uint64_t framesBefore = sceneView->paintedFrameCount();
  loader_->finish(0, unlitBoxResult());
  ASSERT_TRUE(spinUntilSceneDrawn(*sceneView, framesBefore));
  watchDisplay(10);
  EXPECT_LT(blackest_, 0.05);
  EXPECT_EQ(view().sceneView(), sceneView);
  EXPECT_EQ(sceneView->inputs().scene, controller_->model().scene());
  EXPECT_EQ(window_.windowHandle(), native);
  EXPECT_EQ(window_.winId(), id);
  EXPECT_EQ(surfaces.created, 0);
  EXPECT_EQ(surfaces.destroyed, 0);
  // The box is on the display.
  EXPECT_GT(testing::centreContrast(window_, *view().sceneArea()), 30);

  // Another file: back to loading and on to its scene in the same window and view.
  const auto firstScene = controller_->model().scene();
  controller_->preparePreviewOfFile(Url::fromLocalPath("/models/bracket.stl"), {});
  ASSERT_TRUE(loader_->waitForLoads(2));
  EXPECT_EQ(view().state(), PreviewContentView::State::loading);
  watchDisplay(5);
  framesBefore = sceneView->paintedFrameCount();
  loader_->finish(1, unlitBoxResult());
  ASSERT_TRUE(spinUntilSceneDrawn(*sceneView, framesBefore));
  watchDisplay(10);
  EXPECT_LT(blackest_, 0.05);
  EXPECT_NE(controller_->model().scene(), firstScene);
  EXPECT_EQ(view().sceneView(), sceneView);
  EXPECT_EQ(sceneView->inputs().scene, controller_->model().scene());
  EXPECT_EQ(window_.windowHandle(), native);
  EXPECT_EQ(window_.winId(), id);
  EXPECT_EQ(surfaces.created, 0);
  EXPECT_EQ(surfaces.destroyed, 0);
  EXPECT_GT(testing::centreContrast(window_, *view().sceneArea()), 30);
}

}  // namespace
}  // namespace vf::preview

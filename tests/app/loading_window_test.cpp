// A viewer window on a real display with the OpenGL scene view, from loading to scene and back:
// the one native window (and its GL surface) made at first showing lasts through every state,
// and the display never shows it black in between.

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <memory>

#include "app/content_view.h"
#include "app/viewer_window.h"
#include "tests/app/app_test_support.h"
#include "tests/ui/display_test_support.h"
#include "ui/content_widgets.h"
#include "ui/controls_view_model.h"
#include "ui/model_scene_view.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::spinUntil;
using vf::testing::blackShare;
using vf::testing::shownOnScreen;
using vf::testing::SurfaceEvents;
using vf::testing::unlitBoxResult;

struct LoadingWindowTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  testing::FakeFileDialogs dialogs;
  std::unique_ptr<ViewerWindow> window;

  void TearDown() override {
    window.reset();
    loader->releaseAll();
    testing::spinEvents();
  }
};

TEST_F(LoadingWindowTest, OneNativeWindowFromLoadingToSceneWithoutABlackFrame) {
  window = std::make_unique<ViewerWindow>(
      Url::fromLocalPath("/models/gear.stl"),
      ViewerServices{testing::servicesWith(loader), SceneViewFactory::openGL(), &dialogs}, nullptr);
  ContentView* content = window->contentView();
  // The GL view is part of the window before it is first shown.
  auto* sceneView = qobject_cast<ModelSceneView*>(content->sceneView());
  ASSERT_NE(sceneView, nullptr);
  window->resize(500, 500);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(loader->waitForLoads(1));
  EXPECT_EQ(content->state(), ContentView::State::loading);

  QWindow* const native = window->windowHandle();
  const WId id = window->winId();
  SurfaceEvents surfaces;
  native->installEventFilter(&surfaces);
  const std::uint64_t framesBefore = sceneView->paintedFrameCount();

  // Watch the display through the change: every picture taken shows the window, never black.
  double blackest = blackShare(shownOnScreen(*window));
  loader->finish(0, unlitBoxResult());
  ASSERT_TRUE(spinUntil([&] {
    blackest = std::max(blackest, blackShare(shownOnScreen(*window)));
    return content->state() == ContentView::State::scene &&
           sceneView->paintedFrameCount() > framesBefore;
  }));
  for (int i = 0; i < 10; ++i) {
    testing::spinEvents();
    blackest = std::max(blackest, blackShare(shownOnScreen(*window)));
  }
  EXPECT_LT(blackest, 0.05);

  EXPECT_EQ(content->sceneView(), sceneView);
  EXPECT_EQ(window->windowHandle(), native);
  EXPECT_EQ(window->winId(), id);
  EXPECT_EQ(surfaces.created, 0);
  EXPECT_EQ(surfaces.destroyed, 0);

  // The box is on the display.
  EXPECT_GT(vf::testing::centreContrast(*window, *content->sceneArea()), 30);

  // A reload goes back to loading and on to the new scene in the same window and view.
  content->controlsModel()->reloadModel()();
  ASSERT_TRUE(loader->waitForLoads(2));
  loader->finish(1, unlitBoxResult());
  ASSERT_TRUE(spinUntil([&] {
    blackest = std::max(blackest, blackShare(shownOnScreen(*window)));
    return content->state() == ContentView::State::scene && !content->model().isLoading();
  }));
  EXPECT_LT(blackest, 0.05);
  EXPECT_EQ(content->sceneView(), sceneView);
  EXPECT_EQ(sceneView->inputs().scene, content->model().scene());
  EXPECT_EQ(window->winId(), id);
  EXPECT_EQ(surfaces.destroyed, 0);
}

}  // namespace
}  // namespace vf::app

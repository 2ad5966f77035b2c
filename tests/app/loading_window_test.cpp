// A viewer window on a real display with the OpenGL scene view, from loading to scene and back:
// the one native window (and its GL surface) made at first showing lasts through every state,
// and the display never shows it black in between.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/content_view.h"
#include "app/viewer_window.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/primitives.h"
#include "platform/scene/scene.h"
#include "tests/app/app_test_support.h"
#include "ui/content_widgets.h"
#include "ui/controls_view_model.h"
#include "ui/model_scene_view.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::spinUntil;

// Counts the native surfaces made and destroyed for a window.
class SurfaceEvents : public QObject {
 public:
  int created = 0;
  int destroyed = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface) {
      const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
      (type == QPlatformSurfaceEvent::SurfaceCreated ? created : destroyed) += 1;
    }
    return QObject::eventFilter(watched, event);
  }
};

// What the display shows of the window.
QImage shownOnScreen(QWidget& window) {
  return window.screen()->grabWindow(window.winId()).toImage();
}

// The share of (sampled) pixels that are black.
double blackShare(const QImage& image) {
  long black = 0;
  long all = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) {
      const QRgb pixel = image.pixel(x, y);
      black += qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30 ? 1 : 0;
      ++all;
    }
  return all ? static_cast<double>(black) / all : 1.0;
}

// A box of one unlit blue (the scene has no lights), far from black and from the background.
SceneLoadResult boxResult() {
  SceneLoadResult result = testing::sceneResult(12, STLModelFileType());
  auto box = scene::makeBox(2, 2, 2);
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = Color::rgb(0.2, 0.4, 0.8);
  box->materials = {material};
  result.scene->rootNode()->addChildNode(scene::Node::make(box));
  return result;
}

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
  loader->finish(0, boxResult());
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
  const QImage shown = shownOnScreen(*window);
  const QPoint middle =
      content->sceneArea()->mapTo(window.get(), content->sceneArea()->rect().center());
  const QColor background = shown.pixelColor(
      content->sceneArea()->mapTo(window.get(), QPoint(20, content->sceneArea()->height() - 20)));
  const QColor centre = shown.pixelColor(middle);
  EXPECT_GT(std::abs(centre.red() - background.red()) +
                std::abs(centre.green() - background.green()) +
                std::abs(centre.blue() - background.blue()),
            30);

  // A reload goes back to loading and on to the new scene in the same window and view.
  content->controlsModel()->reloadModel()();
  ASSERT_TRUE(loader->waitForLoads(2));
  loader->finish(1, boxResult());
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

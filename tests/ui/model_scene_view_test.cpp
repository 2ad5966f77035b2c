// The scene view on screen (a real GL context under the test display): appearance, mouse and
// wheel input, the control strip driving the camera, orthographic zoom without clipping, and
// repainting on demand.

#include "ui/model_scene_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <memory>

#include "camera_test_scenes.h"
#include "platform/scene/material.h"
#include "platform/scene/revision.h"
#include "platform/scene/transaction.h"
#include "ui/controls_view.h"
#include "ui/icon_tile_button.h"
#include "ui/scene_view_binding.h"

namespace vf {
namespace {

constexpr QColor kBoxColor(220, 40, 30);

// A box of one unlit colour, so pixels tell the box from the background.
std::shared_ptr<scene::Scene> redBoxScene(scene::Vec3 size = {2, 2, 2}) {
  auto scene = test::boxScene(size);
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = Color::rgb(kBoxColor.redF(), kBoxColor.greenF(), kBoxColor.blueF());
  scene->rootNode()->childNodes().front()->geometry()->materials = {material};
  return scene;
}

bool isBoxColored(QRgb pixel) {
  return std::abs(qRed(pixel) - kBoxColor.red()) < 40 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

double boxCoverage(const QImage& image) {
  long count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += isBoxColored(image.pixel(x, y)) ? 1 : 0;
  return static_cast<double>(count) / (image.width() * image.height());
}

class ModelSceneViewTest : public ::testing::Test {
 protected:
  void TearDown() override { qunsetenv("VISTAFORM_APPEARANCE"); }

  std::unique_ptr<ModelSceneView> showView(const SceneViewInputs& inputs, QSize size = {240, 240}) {
    auto view = std::make_unique<ModelSceneView>(inputs);
    view->resize(size);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->grabFramebuffer();  // the first frame frames the scene
    return view;
  }
};

TEST_F(ModelSceneViewTest, BackgroundFollowsTheForcedAppearance) {
  ModelCapabilities plain = STLModelFileType();
  plain.prefersContrastingBackground = false;
  for (const char* look : {"light", "dark"}) {
    qputenv("VISTAFORM_APPEARANCE", look);
    auto view = showView(test::inputsFor(redBoxScene(), plain));
    const QImage frame = view->grabFramebuffer();
    const QColor corner = frame.pixelColor(2, 2);
    const Color expected = std::string(look) == "dark" ? Color::rgb(0.196, 0.196, 0.196)
                                                       : ThreeMFColors().lightBackground;
    EXPECT_NEAR(corner.redF(), expected.red, 0.02) << look;
    EXPECT_NEAR(corner.blueF(), expected.blue, 0.02) << look;
    EXPECT_TRUE(isBoxColored(frame.pixel(frame.width() / 2, frame.height() / 2))) << look;
  }
}

TEST_F(ModelSceneViewTest, DragOrbitsWheelZoomsAndMiddleDragPans) {
  auto view = showView(test::inputsFor(redBoxScene()));
  SceneCameraController& controller = *view->camera().cameraController();
  const float azimuth = controller.azimuth;
  const QImage before = view->grabFramebuffer();

  QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(140, 100), view->mapToGlobal(QPointF(140, 100)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(view.get(), &move);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(140, 100));
  EXPECT_FLOAT_EQ(controller.azimuth, azimuth - 0.005f * 40);
  EXPECT_NE(view->grabFramebuffer(), before);

  const float distance = controller.distance;
  QWheelEvent wheel(QPointF(120, 120), view->mapToGlobal(QPointF(120, 120)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.get(), &wheel);
  EXPECT_NEAR(controller.distance, distance * std::exp(-0.15f), 1e-4);  // one notch, 15 points

  const scene::Vec3 focal = controller.focalPoint;
  QTest::mousePress(view.get(), Qt::MiddleButton, {}, QPoint(100, 100));
  QMouseEvent pan(QEvent::MouseMove, QPointF(100, 130), view->mapToGlobal(QPointF(100, 130)),
                  Qt::NoButton, Qt::MiddleButton, {});
  QApplication::sendEvent(view.get(), &pan);
  QTest::mouseRelease(view.get(), Qt::MiddleButton, {}, QPoint(100, 130));
  EXPECT_GT(glm::length(controller.focalPoint - focal), 0.0f);
}

TEST_F(ModelSceneViewTest, ControlStripDrivesTheCamera) {
  ControlsViewModel model(
      STLModelFileType(), [](ColorMode) { return true; }, [] {});
  const auto scene = redBoxScene();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* strip = new ControlsView(model, &window);
  auto* view = new ModelSceneView(sceneViewInputs(model, scene, ThreeMFColors()), &window);
  layout->addWidget(strip);
  layout->addWidget(view, 1);
  SceneViewBinding binding(model, *view);
  window.resize(300, 320);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  view->grabFramebuffer();

  // The projection tiles switch the camera.
  const scene::Camera& camera = *view->camera().pointOfView->camera();
  EXPECT_TRUE(camera.usesOrthographicProjection);
  QTest::mouseClick(strip->perspectiveButton(), Qt::LeftButton);
  EXPECT_FALSE(camera.usesOrthographicProjection);
  QTest::mouseClick(strip->orthographicButton(), Qt::LeftButton);
  EXPECT_TRUE(camera.usesOrthographicProjection);

  // A preset click raises the counter and moves the camera (animated).
  const std::int64_t before = model.cameraPresetRequestID();
  QTest::mouseClick(strip->topViewButton(), Qt::LeftButton);
  EXPECT_EQ(model.cameraPresetRequestID(), before + 1);
  EXPECT_EQ(view->camera().lastAppliedCameraPresetRequestID, before + 1);
  EXPECT_NEAR(view->camera().cameraController()->elevation, 1.56079626f, 1e-6f);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !scene->hasActiveAnimations(); }, 5000));  // the move ends
  const scene::Vec3 direction =
      glm::normalize(view->camera().pointOfView->presentationOrientation() * scene::Vec3(0, 0, -1));
  EXPECT_LT(direction.z, -0.99f);  // looking down
}

TEST_F(ModelSceneViewTest, OrthographicZoomDoesNotCutIntoTheModel) {
  auto view = showView(test::inputsFor(redBoxScene({2, 2, 2}), STLModelFileType(),
                                       CameraProjectionMode::orthographic));
  const double framed = view->camera().pointOfView->camera()->orthographicScale;
  // Zoom in 5x: the turntable moves the camera into the box's bounding sphere as well.
  view->camera().scrollWheel(100 * std::log(5.0));
  view->camera().layout();
  EXPECT_NEAR(view->camera().pointOfView->camera()->orthographicScale, framed / 5, framed * 1e-3);
  EXPECT_LT(view->camera().cameraController()->distance, std::sqrt(3.0f));
  const QImage frame = view->grabFramebuffer();
  EXPECT_GT(boxCoverage(frame), 0.99) << "the box fills the zoomed view";
}

TEST_F(ModelSceneViewTest, RepaintsOnDemand) {
  auto view = showView(test::inputsFor(redBoxScene()));
  QTest::qWait(100);
  const std::uint64_t idle = view->paintedFrameCount();
  QTest::qWait(150);
  EXPECT_LE(view->paintedFrameCount(), idle + 1) << "nothing changed, nothing drawn";
  scene::bumpRevision();  // a change anywhere in a scene draws a new frame soon
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->paintedFrameCount() > idle; }, 5000));
}

TEST_F(ModelSceneViewTest, ApplyInputsUpdatesOnlyOnChange) {
  const auto inputs = test::inputsFor(redBoxScene());
  auto view = showView(inputs);
  EXPECT_FALSE(view->applyInputs(inputs));
  EXPECT_TRUE(view->camera().hasFramedInitialView);
  auto changed = inputs;
  changed.projectionMode = CameraProjectionMode::orthographic;
  EXPECT_TRUE(view->applyInputs(changed));
  EXPECT_FALSE(view->camera().hasFramedInitialView);
  view->grabFramebuffer();
  EXPECT_TRUE(view->camera().hasFramedInitialView);  // framed again before that frame
}

// A window keeps one view from loading to scene: a view made without a scene takes one later as
// a newly made view would (a pending preset at once, unanimated), and a second scene likewise.
TEST_F(ModelSceneViewTest, ANewSceneStartsTheViewOver) {
  auto inputs = test::inputsFor(nullptr);
  auto view = showView(inputs);
  EXPECT_FALSE(view->camera().pointOfView->parent());
  for (int load = 0; load < 2; ++load) {
    inputs.scene = redBoxScene();
    inputs.cameraPreset = CameraViewPreset::topDown;
    inputs.cameraPresetRequestID = 7;  // the same request both times: each scene carries it out
    ASSERT_TRUE(view->applyInputs(inputs));
    EXPECT_EQ(view->camera().pointOfView->parent(), inputs.scene->rootNode()) << load;
    EXPECT_FALSE(inputs.scene->hasActiveAnimations()) << load;
    EXPECT_NEAR(view->camera().cameraController()->elevation, 1.56079626f, 1e-6f) << load;
    EXPECT_GT(boxCoverage(view->grabFramebuffer()), 0.05) << load;
    EXPECT_TRUE(view->camera().hasFramedInitialView) << load;
    // The user turns the model; the next scene starts from the preset again.
    view->camera().mouseDragged(40, 25);
  }
}

// A view whose every frame takes half a second of animation time, longer than a whole preset
// move: the frame that starts the move is the only one drawn while it runs.
class SlowFrameView : public ModelSceneView {
 public:
  using ModelSceneView::ModelSceneView;
  static inline double now = 1000;

 protected:
  void paintGL() override {
    ModelSceneView::paintGL();
    now += 0.5;
  }
};

// What the window shows on the display, not a frame drawn for the asking.
QImage shownOnScreen(QWidget& widget) {
  return widget.screen()->grabWindow(widget.winId()).toImage();
}

TEST_F(ModelSceneViewTest, EachPresetsFinalViewIsShownHoweverSlowTheFrames) {
  scene::setAnimationClock([] { return SlowFrameView::now; });
  struct RestoreClock {
    ~RestoreClock() { scene::setAnimationClock({}); }
  } restore;
  auto inputs = test::inputsFor(redBoxScene({2, 2, 0.2f}));
  SlowFrameView view(inputs);
  view.resize(240, 240);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.paintedFrameCount() > 0; }, 5000));

  // A flat plate: from the top it covers far more of the view than edge-on from the front.
  double previous = -1;
  for (const CameraViewPreset preset : {CameraViewPreset::topDown, CameraViewPreset::front,
                                        CameraViewPreset::home, CameraViewPreset::topDown}) {
    inputs.cameraPreset = preset;
    ++inputs.cameraPresetRequestID;
    ASSERT_TRUE(view.applyInputs(inputs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inputs.scene->hasActiveAnimations(); }, 5000));
    QTest::qWait(200);  // time for any frame still due
    const double shown = boxCoverage(shownOnScreen(view));
    const double finalView = boxCoverage(view.grabFramebuffer());
    EXPECT_NEAR(shown, finalView, 0.01) << "preset " << static_cast<int>(preset);
    EXPECT_GT(std::abs(shown - previous), 0.02) << "preset " << static_cast<int>(preset);
    previous = shown;
  }
}

}  // namespace
}  // namespace vf

/*
 * Checks how a view's camera is made from a set of inputs and then kept in step as those inputs
 * change. makeSceneViewCamera builds the view, and updateSceneViewCamera later brings the same
 * view to new inputs. An update may just mark the view as unframed, so the new framing shows after
 * layout(). Preset requests carry a number that the view remembers, which is how a repeated update
 * is told from a new request. The scene is shared: views add their camera nodes to its root.
 */
#include "ui/scene_view_embedding.h"

#include <gtest/gtest.h>

#include "camera_test_scenes.h"
#include "platform/scene/transaction.h"

namespace vf {
namespace {

using test::boxScene;
using test::drawingType;
using test::inputsFor;

// Updates in these tests pass this same appearance, so a change seen after an update comes from
// the inputs.
const ViewAppearance kLight{false, Color::grey(0.93)};

TEST(SceneViewEmbeddingTest, MakingAddsACameraNodeAndAppliesAPresetWithoutAnimation) {
  auto inputs = inputsFor(boxScene(), STLModelFileType(), CameraProjectionMode::orthographic);
  inputs.cameraPreset = CameraViewPreset::front;
  inputs.cameraPresetRequestID = 0;
  // Counted before the view exists, because making it adds a node to this very scene.
  const std::size_t children = inputs.scene->rootNode()->childNodes().size();
  auto view = makeSceneViewCamera(inputs);

  ASSERT_NE(view->pointOfView, nullptr);
  EXPECT_EQ(view->pointOfView->parent(), inputs.scene->rootNode());
  EXPECT_EQ(inputs.scene->rootNode()->childNodes().size(), children + 1);
  const scene::Camera& camera = *view->pointOfView->camera();
  EXPECT_DOUBLE_EQ(camera.zFar, 100);  // the turntable preset set the planes from distance 10
  EXPECT_TRUE(camera.usesOrthographicProjection);
  // With the camera 3 units away, the scale is 3 * tan(30°), about 1.732.
  EXPECT_NEAR(camera.orthographicScale, 3 * std::tan(3.14159265358979 / 6),
              1e-6);  // from (0, 0, 3)
  EXPECT_EQ(view->lastAppliedCameraPresetRequestID, 0);
  EXPECT_FLOAT_EQ(view->cameraController()->azimuth, static_cast<float>(-3.14159265358979 / 2));
  EXPECT_FALSE(view->scene->hasActiveAnimations());
  EXPECT_FALSE(view->hasFramedInitialView);

  // A second view of the same scene adds its own camera node; the scene-view style leaves the
  // made planes alone.
  inputs.fileType = drawingType();
  // The drawing style has no turntable controller, so the preset is checked through the camera
  // node's position. (0, -3, 0) is the direction that azimuth -π/2 gives above.
  auto second = makeSceneViewCamera(inputs);
  EXPECT_EQ(inputs.scene->rootNode()->childNodes().size(), children + 2);
  EXPECT_DOUBLE_EQ(second->pointOfView->camera()->zNear, 0.001);
  EXPECT_DOUBLE_EQ(second->pointOfView->camera()->zFar, 1000);
  EXPECT_LT(glm::length(second->pointOfView->position() - scene::Vec3(0, -3, 0)),
            1e-5f);  // front, d = 3
}

TEST(SceneViewEmbeddingTest, PresetRequestsAreAppliedOncePerNumber) {
  auto inputs = inputsFor(boxScene());
  inputs.cameraPreset = CameraViewPreset::home;
  auto view = test::framedView(inputs);
  SceneCameraController& controller = *view->cameraController();

  controller.azimuth = 1.0f;  // the user orbits
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_FLOAT_EQ(controller.azimuth, 1.0f);  // same number: nothing

  double now = 10;
  // The lambda holds a reference to the local now, so time moves when the test changes it. The
  // clock must be replaced before this function returns. EXPECT failures carry on to that line,
  // while an ASSERT placed in between could skip it.
  scene::setAnimationClock([&now] { return now; });
  inputs.cameraPresetRequestID = 1;  // same preset, new number: replayed, animated
  updateSceneViewCamera(*view, inputs, kLight);
  // The controller holds the target azimuth at once, although the clock has not moved and the
  // animation is still running.
  EXPECT_FLOAT_EQ(controller.azimuth, SceneCameraController::kStartAzimuth);
  EXPECT_EQ(view->lastAppliedCameraPresetRequestID, 1);
  EXPECT_TRUE(view->scene->hasActiveAnimations());
  // One second on the fake clock is enough for the preset animation to end.
  now += 1;
  EXPECT_FALSE(view->scene->hasActiveAnimations());
  scene::setAnimationClock({});

  inputs.cameraPreset = std::nullopt;  // no preset: the camera stays
  // The number is new here too, which shows that a number without a preset moves nothing.
  inputs.cameraPresetRequestID = 2;
  controller.azimuth = 2.0f;
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_FLOAT_EQ(controller.azimuth, 2.0f);
}

TEST(SceneViewEmbeddingTest, PresetNumberMinusOneAtMakingIsNoRequest) {
  auto inputs = inputsFor(boxScene());
  inputs.cameraPreset = CameraViewPreset::topDown;
  inputs.cameraPresetRequestID = -1;
  auto view = makeSceneViewCamera(inputs);
  // Had topDown been applied, the azimuth could differ from the start value; -1 keeps the preset
  // from being replayed at making.
  EXPECT_FLOAT_EQ(view->cameraController()->azimuth, SceneCameraController::kStartAzimuth);
}

TEST(SceneViewEmbeddingTest, AnUpdateReframesAtTheNextLayout) {
  auto inputs = inputsFor(boxScene());
  auto view = test::framedView(inputs);
  view->scrollWheel(200);
  // Read before the update and the layout, since the layout replaces the zoomed distance with the
  // framed one.
  const float zoomed = view->cameraController()->distance;
  inputs.projectionMode = CameraProjectionMode::orthographic;
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_TRUE(view->pointOfView->camera()->usesOrthographicProjection);
  EXPECT_FALSE(view->hasFramedInitialView);
  view->layout();
  EXPECT_GT(view->cameraController()->distance, zoomed);  // framed again
}

TEST(SceneViewEmbeddingTest, ChangingTheOrbitStyleSwitchesInPlace) {
  auto inputs = inputsFor(boxScene());
  auto view = test::framedView(inputs);
  inputs.fileType = drawingType();
  updateSceneViewCamera(*view, inputs, kLight);
  // The controller is null under the drawing style, so code that uses it must check after a change
  // of file type.
  EXPECT_EQ(view->cameraController(), nullptr);
  EXPECT_EQ(view->fileType, drawingType());
  inputs.fileType = STLModelFileType();
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_NE(view->cameraController(), nullptr);
}

TEST(SceneViewEmbeddingTest, ANewSceneIsTakenLikeANewView) {
  auto inputs = inputsFor(boxScene());
  auto view = test::framedView(inputs);
  const auto oldCamera = view->pointOfView;

  inputs.scene = boxScene({20, 20, 20});
  inputs.colors = DXFColors();
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_NE(view->pointOfView, oldCamera);
  EXPECT_EQ(view->pointOfView->parent(), inputs.scene->rootNode());
  EXPECT_EQ(view->colors(), DXFColors());
  view->layout();
  EXPECT_GT(view->cameraController()->distance, 20.0f);  // framed around the new, larger scene

  // The same scene again keeps the colours the view has.
  inputs.colors = XCSColorScene();
  // Colours are taken along with a new scene. This update passes the scene the view already has,
  // so the XCS colours are ignored.
  updateSceneViewCamera(*view, inputs, kLight);
  EXPECT_EQ(view->colors(), DXFColors());
}

TEST(SceneViewEmbeddingTest, InputsCompareTheSceneByIdentity) {
  const auto inputs = inputsFor(boxScene());
  auto same = inputs;
  same.fileType.loader = nullptr;  // loaders are not compared
  EXPECT_EQ(inputs, same);
  auto other = inputs;
  // The second box has the same content but is another object, so the inputs differ and an update
  // would treat it as a new scene.
  other.scene = boxScene();
  EXPECT_NE(inputs, other);
}

}  // namespace
}  // namespace vf

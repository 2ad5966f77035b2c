/*
 * Tests the camera logic of the scene view without a window: framing, zoom, orbit, pan, projection
 * and presets. File types fall into two styles. Turntable types own a SceneCameraController whose
 * angles and distance place the camera, while drawing types have none and move the camera about a
 * target. Most tests take a view that is already framed, feed it input, and read the controller,
 * the camera or the point-of-view node. Framing happens in layout, once the view has a positive
 * size, and not again until its flag is cleared.
 */
#include "ui/scene_view_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera_test_scenes.h"
#include "platform/scene/transaction.h"

namespace vf {
namespace {

using test::boxScene;
using test::drawingType;
using test::framedView;
using test::inputsFor;

constexpr double kPi = 3.14159265358979323846;

// One NaN component spoils every direction derived from the orientation, so all four are checked.
bool isFinite(const scene::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A camera looks along its node's local -Z, so rotating that axis by the orientation gives the
// line of sight.
scene::Vec3 viewDirection(const scene::Node& node) {
  return glm::normalize(node.orientation() * scene::Vec3(0, 0, -1));
}

scene::Vec3 screenUp(const scene::Node& node) {
  return glm::normalize(node.orientation() * scene::Vec3(0, 1, 0));
}

// --- turntable zoom, clipping planes and the orthographic clamps

TEST(SceneViewCameraTest, TurntableZoomScalesTheDistanceAndTheClippingPlanes) {
  // Zoom is exponential: a scroll of s multiplies the distance by exp(-s / 100). From 10, a scroll
  // of 100 gives about 3.68, and the far plane follows at ten times that, about 36.8.
  auto view = framedView(inputsFor(boxScene()));
  SceneCameraController& controller = *view->cameraController();
  controller.distance = 10;

  ASSERT_TRUE(view->scrollWheel(100));
  EXPECT_NEAR(controller.distance, 10 * std::exp(-1.0), 1e-5);
  EXPECT_NEAR(view->pointOfView->camera()->zFar, controller.distance * 10.0, 1e-4);

  // Far more zoom than needed, so the distance must stop at its lower limit of 0.01. The far plane
  // is then 0.1, and the near plane stays at 0.001.
  for (int i = 0; i < 50; ++i)
    view->scrollWheel(100);
  EXPECT_FLOAT_EQ(controller.distance, 0.01f);
  EXPECT_DOUBLE_EQ(view->pointOfView->camera()->zNear, 0.001);
  EXPECT_NEAR(view->pointOfView->camera()->zFar, 0.1, 1e-7);

  // A scroll of 0 changes nothing but places the camera on the controller's sphere again.
  view->pointOfView->setPosition({5, 5, 5});
  view->scrollWheel(0);
  EXPECT_FLOAT_EQ(controller.distance, 0.01f);
  EXPECT_LT(glm::length(view->pointOfView->position() - controller.position()), 1e-6f);
}

TEST(SceneViewCameraTest, OrthographicZoomStopsAtTheScaleLimitsInBothStyles) {
  for (const ModelCapabilities& type : {STLModelFileType(), drawingType()}) {
    SCOPED_TRACE(type.displayName);
    auto view = framedView(inputsFor(boxScene(), type, CameraProjectionMode::orthographic));
    scene::Camera& camera = *view->pointOfView->camera();
    // Each step scales by exp(-5), so the loop overshoots the limit many times over and the scale
    // must land on it exactly. The second loop does the same toward the upper limit.
    for (int i = 0; i < 200; ++i)
      view->scrollWheel(500);
    EXPECT_DOUBLE_EQ(camera.orthographicScale, SceneViewCamera::kOrthographicZoomMinScale);
    for (int i = 0; i < 400; ++i)
      view->scrollWheel(-500);
    EXPECT_DOUBLE_EQ(camera.orthographicScale, SceneViewCamera::kOrthographicZoomMaxScale);
    // Drawing types have no controller, so the distance can be checked only for the turntable
    // style.
    if (view->cameraController()) {
      EXPECT_GT(view->cameraController()->distance, 1000.0f);  // moved too
    }
  }
}

TEST(SceneViewCameraTest, SceneViewScrollWithoutCameraIsLeftToThePlatform) {
  // Built directly, without a scene or a point of view, so there is no camera to move. The drawing
  // style reports the scroll as not handled; the turntable still handles it, because its distance
  // lives in the controller.
  SceneViewCamera view(drawingType(), ThreeMFColors());
  EXPECT_FALSE(view.scrollWheel(10));
  SceneViewCamera turntable(STLModelFileType(), ThreeMFColors());
  EXPECT_TRUE(turntable.scrollWheel(100));  // the controller's numbers still change
  EXPECT_NEAR(turntable.cameraController()->distance, 10 * std::exp(-1.0), 1e-5);
}

TEST(SceneViewCameraTest, PerspectiveSceneViewScrollDolliesTowardTheTarget) {
  ModelCapabilities type = drawingType();
  auto view = framedView(inputsFor(boxScene(), type, CameraProjectionMode::perspective));
  const double before = view->cameraTargetDistance();
  view->scrollWheel(100);
  // The tolerance is relative to the starting distance, which comes from framing and is not a
  // fixed number.
  EXPECT_NEAR(view->cameraTargetDistance(), before * std::exp(-1.0), before * 1e-4);
}

// --- framing

TEST(SceneViewCameraTest, EmptySceneFramesTheUnitSphere) {
  // Without geometry the bounds fall back to a sphere of radius 1 at the origin. The sphere is to
  // fill 0.8 of a 60 degree field of view, so the distance is 1 / (0.8 * tan 30°), about 2.165.
  auto view = framedView(inputsFor(scene::Scene::make()));
  const SceneCameraController& controller = *view->cameraController();
  EXPECT_NEAR(controller.distance, 1.0 / (0.8 * std::tan(kPi / 6)), 1e-4);  // 2.1651
  EXPECT_NEAR(controller.distance, 2.1651, 1e-4);
  EXPECT_EQ(controller.focalPoint, scene::Vec3(0.0f));
  EXPECT_TRUE(view->hasFramedInitialView);
}

TEST(SceneViewCameraTest, FramesOnlyOnceTheSizeIsPositive) {
  auto view = makeSceneViewCamera(inputsFor(boxScene()));
  // With either side 0 there is no usable aspect ratio, so layout must leave the start distance of
  // 10 and the flag alone and framing waits for a later layout.
  for (Size size : {Size{0, 300}, Size{300, 0}}) {
    view->bounds = size;
    view->layout();
    EXPECT_FALSE(view->hasFramedInitialView);
    EXPECT_FLOAT_EQ(view->cameraController()->distance, 10.0f);
  }
  view->bounds = {300, 300};
  view->layout();
  EXPECT_TRUE(view->hasFramedInitialView);
  // Framed once: a later layout leaves a zoom alone until the flag is cleared.
  view->scrollWheel(100);
  const float zoomed = view->cameraController()->distance;
  view->layout();
  EXPECT_FLOAT_EQ(view->cameraController()->distance, zoomed);
}

// The marker's position replaces the centre of the geometry as the focal point. In the second
// scene the marker sits one level deeper and is ignored, so the focal point is the box centre at
// (4, 0, 0).
TEST(SceneViewCameraTest, FocalPointMarkerCountsOnlyAsADirectChildOfTheRoot) {
  auto scene = boxScene({2, 2, 2}, {0, 0, 0});
  auto marker = scene::Node::make("cameraFocalPoint");
  marker->setPosition({0.5f, 0.25f, 0});
  scene->rootNode()->addChildNode(marker);
  EXPECT_EQ(framedView(inputsFor(scene))->cameraController()->focalPoint,
            scene::Vec3(0.5f, 0.25f, 0));

  auto nested = boxScene({2, 2, 2}, {4, 0, 0});
  auto group = scene::Node::make("group");
  auto deep = scene::Node::make("cameraFocalPoint");
  deep->setPosition({9, 9, 9});
  group->addChildNode(deep);
  nested->rootNode()->addChildNode(group);
  EXPECT_EQ(framedView(inputsFor(nested))->cameraController()->focalPoint, scene::Vec3(4, 0, 0));
}

TEST(SceneViewCameraTest, FramingUsesTheNarrowerFieldOfViewAndKeepsTheAngles) {
  const auto scene = boxScene({2, 2, 2});  // radius sqrt(3)
  // The radius is half the diagonal of a box with sides of 2, that is sqrt(1 + 1 + 1).
  const double radius = std::sqrt(3.0);
  auto wide = framedView(inputsFor(scene), {800, 400});
  // In a wide view the vertical field of 60 degrees is the narrower one: 1.732 / (0.8 * 0.577)
  // gives a distance of 3.75.
  EXPECT_NEAR(wide->cameraController()->distance, radius / (0.8 * std::tan(kPi / 6)), 1e-4);
  auto tall = framedView(inputsFor(boxScene({2, 2, 2})), {400, 800});
  // At an aspect ratio of 0.5 the horizontal field is the narrower. The tangent of its half angle
  // is half the vertical one, so the distance doubles to 7.5.
  const double horizontal = 2 * std::atan(std::tan(kPi / 6) * 0.5);
  EXPECT_NEAR(tall->cameraController()->distance, radius / (0.8 * std::tan(horizontal / 2)), 1e-3);
  EXPECT_FLOAT_EQ(tall->cameraController()->azimuth, SceneCameraController::kStartAzimuth);
}

TEST(SceneViewCameraTest, OrthographicFramingFitsPortraitViewsByTheirWidth) {
  const double radius = std::sqrt(3.0);
  struct Case {
    Size size;
    double scale;
  };
  // The orthographic scale is half the visible height, so square and wide views need radius / 0.8,
  // about 2.165. A view half as wide as it is high shows only half as much across, so the scale
  // doubles to about 4.33.
  for (const Case& c : {Case{{400, 400}, radius / 0.8}, Case{{800, 400}, radius / 0.8},
                        Case{{400, 800}, radius / (0.8 * 0.5)}}) {
    auto view = framedView(
        inputsFor(boxScene(), STLModelFileType(), CameraProjectionMode::orthographic), c.size);
    EXPECT_NEAR(view->pointOfView->camera()->orthographicScale, c.scale, 1e-4)
        << c.size.width << "x" << c.size.height;
  }
}

TEST(SceneViewCameraTest, SceneViewStyleFramesTheGeometryAndSetsClippingFromTheDistance) {
  auto view = framedView(inputsFor(boxScene({4, 2, 0.2f}, {10, 0, 0}), drawingType(),
                                   CameraProjectionMode::orthographic),
                         {400, 200});
  EXPECT_EQ(view->defaultCameraController().target, scene::Vec3(10, 0, 0));
  const scene::Camera& camera = *view->pointOfView->camera();
  // The near and far planes are derived from the distance to the target: a thousandth of it, but
  // no less than 0.001, and ten times it.
  const double distance = glm::length(view->pointOfView->worldPosition() - scene::Vec3(10, 0, 0));
  EXPECT_NEAR(camera.zNear, std::max(0.001, 0.001 * distance), 1e-6);
  EXPECT_NEAR(camera.zFar, 10 * distance, 1e-4);
  // Half the box is (2, 1, 0.1), so the scale is the bounding radius, about 2.24. Unlike the
  // turntable, this style adds no 0.8 margin.
  EXPECT_NEAR(camera.orthographicScale, glm::length(scene::Vec3(2, 1, 0.1f)), 1e-4);
}

TEST(SceneViewCameraTest, WorldBoundsIgnoreNonFiniteCorners) {
  // An empty tree yields the unit sphere, so framing never has to divide by or multiply with a
  // zero radius.
  EXPECT_FLOAT_EQ(SceneViewCamera::worldBounds(*scene::Scene::make()->rootNode()).radius, 1.0f);

  auto scene = boxScene({2, 2, 2}, {1, 0, 0});
  auto broken = scene::Node::make(scene::makeBox(1, 1, 1));
  // The infinite scale sends this box's corners to infinity. Counted in, they would ruin both
  // centre and radius; skipped, they leave the bounds of the first box alone.
  broken->setScale({std::numeric_limits<float>::infinity(), 1, 1});
  scene->rootNode()->addChildNode(broken);
  const auto bounds = SceneViewCamera::worldBounds(*scene->rootNode());
  EXPECT_EQ(bounds.center, scene::Vec3(1, 0, 0));
  EXPECT_NEAR(bounds.radius, std::sqrt(3.0), 1e-5);
}

// --- orbit and pan

TEST(SceneViewCameraTest, TurntableDragTurnsTheAnglesWithoutLimit) {
  auto view = framedView(inputsFor(boxScene()));
  SceneCameraController& controller = *view->cameraController();
  controller.azimuth = 0;
  controller.elevation = 1.5f;
  // The orbit sensitivity is 0.005 radians per pixel, so 10 pixels to the right lower the azimuth
  // by 0.05.
  view->mouseDragged(10, 0);
  EXPECT_FLOAT_EQ(controller.azimuth, -0.05f);

  // Over the top: up flips to -Z and the camera stays continuous.
  const scene::Vec3 before = view->pointOfView->position();
  view->mouseDragged(0, 30);  // elevation 1.65
  EXPECT_FLOAT_EQ(controller.elevation, 1.65f);
  // The step is 0.15 radians, so the camera may travel about 0.15 times the distance; a jump to
  // the other side of the sphere would far exceed 0.2.
  EXPECT_LT(glm::length(view->pointOfView->position() - before), 0.2f * controller.distance);
  EXPECT_LT(screenUp(*view->pointOfView).z, 0.0f);
}

TEST(SceneViewCameraTest, AimingStraightAlongTheUpAxisStaysFinite) {
  // At these angles the line of sight is parallel to the Z axis, so a cross product of the two
  // vanishes, and normalising it would give NaN.
  for (float elevation : {static_cast<float>(kPi / 2), static_cast<float>(-kPi / 2)}) {
    auto view = framedView(inputsFor(boxScene()));
    SceneCameraController& controller = *view->cameraController();
    controller.azimuth = 0.3f;
    controller.elevation = elevation;
    // An empty drag leaves the angles as set above and only places and aims the camera from them.
    view->mouseDragged(0, 0);
    const scene::Quat q = view->pointOfView->orientation();
    ASSERT_TRUE(isFinite(q)) << elevation;
    EXPECT_NEAR(std::abs(viewDirection(*view->pointOfView).z), 1.0f, 1e-4f);
    // Screen up follows the controller's up vector, so nothing jumps near the pole.
    EXPECT_GT(glm::dot(screenUp(*view->pointOfView), controller.upVector()), 0.99f);
  }
}

TEST(SceneViewCameraTest, TurntablePanMovesTheFocalPointByTheFieldOfViewStep) {
  auto view = framedView(inputsFor(boxScene()), {400, 300});
  SceneCameraController& controller = *view->cameraController();
  controller.azimuth = 0;
  controller.elevation = 0;
  controller.focalPoint = {0, 0, 0};
  controller.distance = 10;
  view->rightMouseDragged(30, 0);
  // One pixel covers the visible height at the focal distance divided by the view height: 2 * 10 *
  // tan 30° / 300, about 0.0385. Thirty pixels therefore move the focal point by about 1.155.
  const float step = static_cast<float>(2 * 10 * std::tan(kPi / 6) / 300);
  // A drag to the right moves the camera left (-Y seen from +X), so the content follows.
  EXPECT_NEAR(controller.focalPoint.y, -30 * step, 1e-5f);
  view->rightMouseDragged(0, 30);  // down: the camera goes up, the content down
  EXPECT_NEAR(controller.focalPoint.z, 30 * step, 1e-5f);
}

// Without orbit a left drag has nothing to turn, so it pans exactly as a right drag does. Two
// separate views get the same drag so that their end positions can be compared without one
// affecting the other.
TEST(SceneViewCameraTest, SceneViewWithoutOrbitPansWithEitherButton) {
  auto left = framedView(inputsFor(boxScene(), drawingType(), CameraProjectionMode::orthographic));
  auto right = framedView(inputsFor(boxScene(), drawingType(), CameraProjectionMode::orthographic));
  left->mouseDragged(12, -7);
  right->rightMouseDragged(12, -7);
  EXPECT_EQ(left->pointOfView->position(), right->pointOfView->position());
  EXPECT_EQ(left->defaultCameraController().target, right->defaultCameraController().target);
  // Guards against both views passing the comparison simply because neither of them moved.
  EXPECT_NE(left->defaultCameraController().target, scene::Vec3(0.0f));
  EXPECT_TRUE(left->allowsCameraControl());
  EXPECT_FALSE(left->rendersContinuously());
}

TEST(SceneViewCameraTest, SceneViewWithOrbitTurnsAboutTheTargetOnLeftDrag) {
  ModelCapabilities orbiting = drawingType();
  orbiting.supportsOrbit = true;
  auto inputs = inputsFor(boxScene({2, 2, 2}, {1, 1, 0}), orbiting);
  inputs.cameraPreset = CameraViewPreset::topDown;  // straight down, +Y up on screen
  auto view = framedView(inputs);
  const scene::Vec3 target = view->defaultCameraController().target;
  const double distance = view->cameraTargetDistance();
  const scene::Vec3 before = view->pointOfView->position();
  // The view starts on the pole, the hard case for an orbit because the vertical axis and the line
  // of sight are parallel there. The drag must change only the direction: target and distance stay
  // as they were, and the camera still faces the target.
  view->mouseDragged(0, -40);  // up: away from the pole
  EXPECT_EQ(view->defaultCameraController().target, target);
  EXPECT_NEAR(view->cameraTargetDistance(), distance, 1e-4);
  EXPECT_GT(glm::length(view->pointOfView->position() - before), 0.1f * distance);
  EXPECT_GT(glm::dot(viewDirection(*view->pointOfView),
                     glm::normalize(target - view->pointOfView->position())),
            0.9999f);
  // Leaving the pole keeps +Y toward the top of the screen: the camera tips over from -Y.
  EXPECT_GT(screenUp(*view->pointOfView).y, 0.5f);
  EXPECT_LT(view->pointOfView->position().y, target.y);
}

TEST(SceneViewCameraTest, PanStepsFollowThePanStyleAndProjection) {
  auto world = framedView(inputsFor(boxScene(), drawingType(CameraPanStyle::worldSpace),
                                    CameraProjectionMode::orthographic),
                          {400, 250});
  const double scale = world->pointOfView->camera()->orthographicScale;
  // Twice the scale is the visible height, so dividing by the 250 pixels of view height gives
  // world units per pixel. The width of 400 plays no part.
  EXPECT_DOUBLE_EQ(world->worldSpacePanScale(), 2 * scale / 250);
  // World-space panning keeps the content under the pointer.
  const scene::Vec3 target = world->defaultCameraController().target;
  world->rightMouseDragged(50, 0);
  EXPECT_NEAR(glm::length(world->defaultCameraController().target - target), 50 * 2 * scale / 250,
              1e-4);

  auto camera =
      framedView(inputsFor(boxScene(), drawingType(), CameraProjectionMode::orthographic));
  // Camera-space steps depend on the mode: the scale times 0.003 in orthographic projection, a
  // constant 0.005 once the type supports orbit, and the target distance times 0.0017 in
  // perspective.
  EXPECT_DOUBLE_EQ(camera->cameraSpacePanScale(),
                   camera->pointOfView->camera()->orthographicScale * 0.003);
  ModelCapabilities orbiting = drawingType();
  orbiting.supportsOrbit = true;
  auto orbit = framedView(inputsFor(boxScene(), orbiting, CameraProjectionMode::orthographic));
  EXPECT_DOUBLE_EQ(orbit->cameraSpacePanScale(), 0.005);
  auto perspective =
      framedView(inputsFor(boxScene(), drawingType(), CameraProjectionMode::perspective));
  EXPECT_NEAR(perspective->cameraSpacePanScale(), perspective->cameraTargetDistance() * 0.0017,
              1e-9);

  // With no camera to measure from, both the step and the distance fall back to 0.001 instead of
  // 0.
  SceneViewCamera bare(drawingType(CameraPanStyle::worldSpace), ThreeMFColors());
  EXPECT_DOUBLE_EQ(bare.worldSpacePanScale(), 0.001);
  EXPECT_DOUBLE_EQ(bare.cameraTargetDistance(), 0.001);
}

// --- projection

TEST(SceneViewCameraTest, OrthographicSwitchKeepsTheApparentSizeOnce) {
  auto view = framedView(inputsFor(boxScene()));
  scene::Camera& camera = *view->pointOfView->camera();
  // Half the height visible at the target's distance. Used as the orthographic scale, it keeps an
  // object at the target the same size on screen when the projection changes.
  const double expected = view->cameraTargetDistance() * std::tan(kPi / 6);
  view->applyProjectionMode(CameraProjectionMode::orthographic);
  EXPECT_TRUE(camera.usesOrthographicProjection);
  EXPECT_NEAR(camera.orthographicScale, expected, 1e-6);
  view->scrollWheel(50);
  const double zoomed = camera.orthographicScale;
  // Asking for the mode already in force must not derive the scale again, or repeated updates
  // could undo the user's zoom.
  view->applyProjectionMode(CameraProjectionMode::orthographic);  // already orthographic
  EXPECT_DOUBLE_EQ(camera.orthographicScale, zoomed);
  // A deliberately unusual field of view, to show that going back to perspective does not reset
  // it.
  camera.fieldOfView = 42;
  view->applyProjectionMode(CameraProjectionMode::perspective);
  EXPECT_FALSE(camera.usesOrthographicProjection);
  EXPECT_DOUBLE_EQ(camera.fieldOfView, 42);
}

// --- presets

TEST(SceneViewCameraTest, TurntablePresetsSetTheAngles) {
  struct Case {
    CameraViewPreset preset;
    float azimuth;
    float elevation;
  };
  // The top view stops 0.01 short of π/2 and the front view sits 0.001 above the horizon at
  // azimuth -π/2, on the -Y side. Home repeats the controller's start angles.
  for (const Case& c : {Case{CameraViewPreset::topDown, 0.0f, 1.56079626f},
                        Case{CameraViewPreset::front, static_cast<float>(-kPi / 2), 0.001f},
                        Case{CameraViewPreset::home, -0.78539819f, 0.5540695f}}) {
    // A fresh view for each preset, so the result cannot depend on the one applied before.
    auto view = framedView(inputsFor(boxScene()));
    SceneCameraController& controller = *view->cameraController();
    const float distance = controller.distance;
    view->applyCameraPreset(c.preset, false);
    EXPECT_FLOAT_EQ(controller.azimuth, c.azimuth);
    EXPECT_NEAR(controller.elevation, c.elevation, 1e-6f);
    // A preset changes the angles only; the distance found by framing, or zoomed to by the user,
    // is kept.
    EXPECT_FLOAT_EQ(controller.distance, distance);
    EXPECT_LT(glm::length(view->pointOfView->position() - controller.position()), 1e-5f);
  }
}

TEST(SceneViewCameraTest, SceneViewPresetsLookAlongTheirDirections) {
  struct Case {
    CameraViewPreset preset;
    scene::Vec3 direction;
    scene::Vec3 up;
  };
  // The home view looks from (0.8, -0.8, 0.7) toward the target, hence the reversed signs. Its up
  // vector is the Z axis with the part along the line of sight removed, which leaves it
  // perpendicular to the view.
  const scene::Vec3 home = glm::normalize(scene::Vec3(-0.8f, 0.8f, -0.7f));
  for (const Case& c :
       {Case{CameraViewPreset::topDown, {0, 0, -1}, {0, 1, 0}},
        Case{CameraViewPreset::front, {0, 1, 0}, {0, 0, 1}},
        Case{CameraViewPreset::home, home, glm::normalize(scene::Vec3(0, 0, 1) - home * home.z)}}) {
    auto view = framedView(inputsFor(boxScene({2, 2, 2}, {3, 0, 0}), drawingType()));
    const double distance = view->cameraTargetDistance();
    view->applyCameraPreset(c.preset, false);
    const scene::Node& pov = *view->pointOfView;
    EXPECT_GT(glm::dot(viewDirection(pov), c.direction), 0.9999f);
    EXPECT_GT(glm::dot(screenUp(pov), c.up), 0.9999f);
    // The box is centred at (3, 0, 0), so this checks that a preset turns about the target and not
    // about the origin, at an unchanged distance.
    EXPECT_NEAR(glm::length(pov.position() - scene::Vec3(3, 0, 0)), distance, 1e-4);
  }
}

TEST(SceneViewCameraTest, AnimatedPresetEasesOverTheDuration) {
  double now = 100;
  // Replaces the animation clock with a local variable, so time moves only when the test says so.
  // The closure refers to that variable, and the clock must be reset before the test returns.
  scene::setAnimationClock([&now] { return now; });
  auto view = framedView(inputsFor(boxScene()));
  const scene::Vec3 start = view->pointOfView->presentationPosition();
  view->applyCameraPreset(CameraViewPreset::front, true);
  // The node's own position jumps to the final value at once, while the presentation position
  // eases toward it; the test compares the two over time.
  const scene::Vec3 end = view->pointOfView->position();
  EXPECT_LT(glm::length(view->pointOfView->presentationPosition() - start), 1e-5f);
  now += SceneViewCamera::kCameraPresetAnimationDuration / 2;  // ease-in-ease-out is half way
  EXPECT_LT(glm::length(view->pointOfView->presentationPosition() - (start + end) * 0.5f), 1e-3f);
  // The extra millisecond puts the clock safely past the end despite rounding, so the final
  // position can be compared exactly.
  now += SceneViewCamera::kCameraPresetAnimationDuration / 2 + 0.001;
  EXPECT_EQ(view->pointOfView->presentationPosition(), end);
  EXPECT_FALSE(view->scene->hasActiveAnimations());
  scene::setAnimationClock({});
}

TEST(SceneViewCameraTest, OrbitStyleSwitchKeepsOrReleasesTheController) {
  SceneViewCamera view(STLModelFileType(), ThreeMFColors());
  view.cameraController()->distance = 3;
  // Configuring again under an unchanged style keeps the existing controller, so the user's view
  // survives a repeated update.
  view.configureCameraInteraction();
  EXPECT_FLOAT_EQ(view.cameraController()->distance, 3.0f);  // kept with its state
  EXPECT_TRUE(view.rendersContinuously());
  view.fileType = drawingType();
  view.configureCameraInteraction();
  // The drawing style drops the controller together with its state, which is why switching back
  // gives the start distance of 10 and not the earlier 3.
  EXPECT_EQ(view.cameraController(), nullptr);
  view.fileType = STLModelFileType();
  view.configureCameraInteraction();
  EXPECT_FLOAT_EQ(view.cameraController()->distance, 10.0f);  // a new one
}

}  // namespace
}  // namespace vf

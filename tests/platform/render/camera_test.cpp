// Cameras: orientation of the home view, the orthographic depth range, the default camera,
// and model against presentation values.

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/scene/primitives.h"
#include "platform/scene/transaction.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::Vec3;

std::shared_ptr<scene::Node> boxAt(const Vec3& position, const Color& color, float size = 0.3f) {
  auto box = scene::makeBox(size, size, size);
  box->materials = {constantMaterial(color)};
  auto node = scene::Node::make(box);
  node->setPosition(position);
  return node;
}

// Centre of the pixels of one colour channel dominating the others.
scene::Vec2 centroidOf(const image::Image& picture, int channel) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.pixel(x, y);
      if (p[channel] > 150 && p[(channel + 1) % 3] < 80 && p[(channel + 2) % 3] < 80) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  return n > 0 ? scene::Vec2(sx / n, sy / n) : scene::Vec2(-1, -1);
}

class Cameras : public PixelTest {};

TEST_F(Cameras, PlusZPointsUpInAPictureFromTheHomeDirection) {
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(boxAt({0, 0, 1}, Color::rgb(1, 0, 0)));   // red on +Z
  scene->rootNode()->addChildNode(boxAt({0, 0, -1}, Color::rgb(0, 0, 1)));  // blue on -Z
  scene->rootNode()->addChildNode(boxAt({1, 0, 0}, Color::rgb(0, 1, 0)));   // green on +X
  const Vec3 home = glm::normalize(Vec3(0.8f, -0.8f, 0.7f));
  auto camera = perspectiveCamera(home * 6.0f, {0, 0, 0}, 38, {0, 0, 1});
  scene->rootNode()->addChildNode(camera);
  const image::Image picture = snapshot(*scene, camera.get(), 96, 96);
  const scene::Vec2 up = centroidOf(picture, 0), down = centroidOf(picture, 2);
  const scene::Vec2 plusX = centroidOf(picture, 1);
  ASSERT_GE(up.x, 0);
  ASSERT_GE(down.x, 0);
  EXPECT_LT(up.y, down.y - 30);   // +Z is above -Z
  EXPECT_NEAR(up.x, down.x, 2);   // and straight above it
  EXPECT_GT(plusX.x, up.x + 10);  // +X lies to the right, toward the viewer's side
}

TEST_F(Cameras, AnOrthographicCameraInsideTheModelStillShowsAllOfIt) {
  // The +Z face (the box's front) green, the others red; the camera's own near plane (1)
  // lies beyond the cube.
  auto box = scene::makeBox(1, 1, 1);
  auto red = constantMaterial(Color::rgb(1, 0, 0));
  box->materials = {constantMaterial(Color::rgb(0, 1, 0)), red, red, red, red, red};
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(scene::Node::make(box));
  const int size = 41;
  image::Image pictures[2];
  const float heights[2] = {0.2f, 10.0f};
  for (int i = 0; i < 2; ++i) {
    auto camera = orthographicCamera({0, 0, heights[i]}, {0, 0, 0}, 1);
    camera->camera()->zNear = 1;
    camera->camera()->zFar = 100;
    pictures[i] = snapshot(*scene, camera.get(), size, size);
    EXPECT_EQ(camera->camera()->zNear, 1);  // the camera keeps its own range
    EXPECT_EQ(camera->camera()->zFar, 100);
  }
  const Coverage inside = coverage(pictures[0]), outside = coverage(pictures[1]);
  EXPECT_GT(outside.count, 300);
  EXPECT_EQ(inside.count, outside.count);
  const Rgba centre = pixelAt(pictures[0], size / 2, size / 2);
  EXPECT_TRUE(centre.g > 250 && centre.r < 5);  // the face nearest to the camera
}

TEST_F(Cameras, WithoutAnyCameraTheSceneIsFramedFromPlusZ) {
  auto scene = scene::Scene::make();
  // Off the origin, and red toward +Z so the view direction shows.
  auto box = scene::makeBox(2, 1, 1);
  auto blue = constantMaterial(Color::rgb(0, 0, 1));
  box->materials = {constantMaterial(Color::rgb(1, 0, 0)), blue, blue, blue, blue, blue};
  auto node = scene::Node::make(box);
  node->setPosition({10, 5, -3});
  scene->rootNode()->addChildNode(node);
  const int size = 64;
  const image::Image picture = snapshot(*scene, nullptr, size, size);
  const Coverage covered = coverage(picture);
  EXPECT_GT(covered.minX, 0);  // whole, with a margin
  EXPECT_GT(covered.minY, 0);
  EXPECT_LT(covered.maxX, size - 1);
  EXPECT_LT(covered.maxY, size - 1);
  EXPECT_GT(covered.width(), size / 2);  // and not lost in the distance
  EXPECT_NEAR((covered.minX + covered.maxX) / 2.0, size / 2.0, 2);
  EXPECT_NEAR((covered.minY + covered.maxY) / 2.0, size / 2.0, 2);
  const Rgba centre = pixelAt(picture, size / 2, size / 2);
  EXPECT_TRUE(centre.r > 250 && centre.b < 5);
}

TEST_F(Cameras, WithoutAPointOfViewTheFirstCameraNodeIsUsed) {
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(boxAt({0, 0, 0}, Color::rgb(1, 0, 0), 1));
  auto holder = scene::Node::make();
  holder->setPosition({0, 0, 1});
  holder->addChildNode(orthographicCamera({0, 0, 4}, {0, 0, 0}, 2));  // first in pre-order
  scene->rootNode()->addChildNode(holder);
  auto second = orthographicCamera({0, 0, 4}, {0, 0, 0}, 0.25);
  scene->rootNode()->addChildNode(second);
  const int size = 40;
  const Coverage implicit = coverage(snapshot(*scene, nullptr, size, size));
  const Coverage explicitFirst =
      coverage(snapshot(*scene, holder->childNodes()[0].get(), size, size));
  EXPECT_EQ(implicit.count, explicitFirst.count);
  EXPECT_LT(implicit.count, size * size / 2);  // the wide camera, not the close-up
}

// A box moving from x = -1 to x = +1 in a long animation that has not started to advance.
struct MovingBox {
  std::shared_ptr<scene::Scene> scene = scene::Scene::make();
  std::shared_ptr<scene::Node> box = boxAt({-1, 0, 0}, Color::rgb(1, 1, 1), 0.5f);
  std::shared_ptr<scene::Node> camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 2);
  MovingBox() {
    scene::setAnimationClock([] { return 100.0; });
    scene->rootNode()->addChildNode(box);
    scene->rootNode()->addChildNode(camera);
    scene::Transaction transaction;
    scene::Transaction::setAnimationDuration(60);
    box->setPosition({1, 0, 0});
  }
  ~MovingBox() { scene::setAnimationClock(nullptr); }
};

double coveredCentreX(const image::Image& picture) {
  const Coverage c = coverage(picture);
  return (c.minX + c.maxX) / 2.0 / picture.width;
}

TEST_F(Cameras, SnapshotsShowModelValuesAndTheViewPresentationValues) {
  MovingBox moving;
  ASSERT_TRUE(moving.box->hasActiveAnimations());
  EXPECT_GT(coveredCentreX(snapshot(*moving.scene, moving.camera.get(), 40, 40)), 0.6);

  detail::EglContext context;
  detail::CurrentContext current(context);
  SceneRenderer renderer;
  detail::OffscreenFramebuffer framebuffer(40, 40, 1);
  framebuffer.bindForDrawing();
  FrameSettings settings;
  settings.pixelWidth = settings.pixelHeight = 40;
  settings.usePresentationValues = true;
  renderer.render(*moving.scene, moving.camera.get(), settings);
  const image::Image onScreen = framebuffer.read();
  keep(onScreen, "presentation");
  EXPECT_LT(coveredCentreX(onScreen), 0.4);
  renderer.releaseAll();
}

}  // namespace
}  // namespace vf::render::test

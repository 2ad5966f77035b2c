// The offscreen renderer: snapshot sizes, background and premultiplied alpha, the GPU cache's
// life cycle, concurrent callers, and its errors.

#include <cmath>
#include <limits>
#include <thread>

#include "platform/render/detail/egl_context.h"
#include "platform/scene/primitives.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

// Exercises the offscreen renderer through whole snapshots and checks sizes, pixel values, cache
// counts and the current EGL context. Most tests build a small scene, often a plane filling an
// orthographic view, and read the middle of the picture. The snapshots and the cache statistics
// concern one shared renderer whose cache lives on between frames, so the cache tests first draw a
// frame for a baseline and then compare counts after further frames. Size rounding and error texts
// are tested without drawing.
std::shared_ptr<scene::Node> plane(const Color& color) {
  auto geometry = scene::makePlane(4, 4);
  geometry->materials = {constantMaterial(color)};
  return scene::Node::make(geometry);
}

// Hands the camera back through the reference and also adds it to the scene. The view is 2 units
// high, so the 4 x 4 plane covers a square picture completely.
std::shared_ptr<scene::Scene> planeScene(const Color& color, std::shared_ptr<scene::Node>& camera) {
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(plane(color));
  camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  scene->rootNode()->addChildNode(camera);
  return scene;
}

class Offscreen : public PixelTest {};

TEST_F(Offscreen, ClampsRequestedSizesToWhatItCanRender) {
  OffscreenRenderer& renderer = headlessRenderer();
  const int maximum = renderer.maximumPixelSize();
  EXPECT_GE(maximum, 1024);  // llvmpipe and every GL 3.3 device manage this
  EXPECT_LE(maximum, 4096);
  struct Case {
    int width, height, expectedWidth, expectedHeight;
  };
  auto scene = scene::Scene::make();
  // Width and height are limited separately, without keeping the proportions: 100000 x 1 becomes
  // maximum x 1. Zero and negative sizes become 1.
  for (const Case& c : {Case{0, 0, 1, 1}, Case{-5, 7, 1, 7}, Case{100000, 1, maximum, 1},
                        Case{3, 100000, 3, maximum}}) {
    // An empty scene and a null camera still give a picture of the requested size.
    const image::Image picture = renderer.snapshot(*scene, nullptr, c.width, c.height);
    EXPECT_EQ(picture.width, c.expectedWidth) << c.width;
    EXPECT_EQ(picture.height, c.expectedHeight) << c.height;
    EXPECT_EQ(picture.pixels.size(), picture.rowBytes() * static_cast<std::size_t>(picture.height));
  }
}

TEST(OffscreenPixelSize, NonFiniteRequestsGiveOnePixelAndTheRestAreRoundedAndClamped) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double requested;
    int expected;
  };
  // Infinity counts as no usable size and gives 1, while 1e300 is finite and gives the limit. 0.4
  // rounds to 0 and is then raised to 1, and the half in 2.5 goes up to 3.
  for (const Case& c :
       {Case{nan, 1}, Case{infinity, 1}, Case{-infinity, 1}, Case{0, 1}, Case{-3, 1}, Case{0.4, 1},
        Case{2.5, 3}, Case{255.6, 256}, Case{4096, 4096}, Case{1e300, 4096}}) {
    EXPECT_EQ(OffscreenRenderer::clampedPixelSize(c.requested, 4096), c.expected) << c.requested;
  }
  EXPECT_EQ(OffscreenRenderer::clampedPixelSize(5000, 2048), 2048);
}

TEST_F(Offscreen, IsTransparentWithoutABackgroundAndAnswersPremultipliedColour) {
  std::shared_ptr<scene::Node> camera;
  // Alpha multiplies the encoded colour: red is 1 * 0.5 * 255 = 127.5 and green 0.5 * 0.5 * 255,
  // about 64. Multiplying in linear space would give other bytes.
  auto scene = planeScene(Color::rgb(1, 0.5, 0, 0.5), camera);
  const Rgba translucent = pixelAt(snapshot(*scene, camera.get(), 9, 9), 4, 4);
  EXPECT_NEAR(translucent.r, 128, 1);
  EXPECT_NEAR(translucent.g, 64, 1);
  EXPECT_NEAR(translucent.b, 0, 1);
  EXPECT_NEAR(translucent.a, 128, 1);

  auto empty = scene::Scene::make();
  const Rgba nothing = pixelAt(snapshot(*empty, nullptr, 9, 9), 4, 4);
  EXPECT_EQ(nothing.a, 0);
  EXPECT_EQ(nothing.r, 0);
  empty->background = Color::rgb(0.92, 0.93, 0.95);  // the thumbnail grey, used as given
  const Rgba grey = pixelAt(snapshot(*empty, nullptr, 9, 9), 4, 4);
  // 0.92 * 255 = 234.6, so the background reaches the picture without any lighting or conversion.
  EXPECT_NEAR(grey.r, 235, 1);
  EXPECT_NEAR(grey.g, 237, 1);
  EXPECT_NEAR(grey.b, 242, 1);
  EXPECT_EQ(grey.a, 255);
}

TEST_F(Offscreen, RendersWithAndWithoutMultisampling) {
  std::shared_ptr<scene::Node> camera;
  auto scene = planeScene(Color::rgb(0, 1, 0), camera);
  for (const int samples : {0, 1, 4, 64}) {  // 64 is clamped to what GL offers
    // The middle pixel lies inside the plane, away from edges, so its colour must not depend on
    // the sample count.
    const Rgba centre = pixelAt(snapshot(*scene, camera.get(), 16, 16, samples), 8, 8);
    EXPECT_TRUE(centre.g > 250 && centre.a == 255) << samples;
  }
}

// The sum over the kinds of GPU objects in the shared renderer's cache. It is meaningful here only
// just after a snapshot, since the tests let a frame run before they count.
std::int64_t liveEntries() {
  return static_cast<std::int64_t>(headlessRenderer().cacheStatistics().total());
}

TEST_F(Offscreen, FreesTheGpuBuffersOfGeometryReleasedBetweenFrames) {
  auto scene = scene::Scene::make();
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  scene->rootNode()->addChildNode(camera);
  // Draws the scene without geometry first, so that whatever the renderer holds anyway is part of
  // the baseline.
  snapshot(*scene, camera.get(), 8, 8);
  const std::int64_t baseline = liveEntries();

  auto box = scene::Node::make(scene::makeBox(1, 1, 1));
  // Watches the geometry without owning it, so the test can tell when the last owner has let go.
  std::weak_ptr<scene::Geometry> geometry = box->geometry();
  scene->rootNode()->addChildNode(box);
  snapshot(*scene, camera.get(), 8, 8);
  const std::int64_t withBox = liveEntries();
  EXPECT_GT(withBox, baseline);

  // Out of the scene but still held (as a colour switch holds its other geometry): kept.
  box->removeFromParentNode();
  snapshot(*scene, camera.get(), 8, 8);
  EXPECT_EQ(liveEntries(), withBox);

  // The node has already left the scene, so this drops its last owner. If something else still
  // held the geometry, the final count would prove nothing, hence the ASSERT.
  box.reset();
  ASSERT_TRUE(geometry.expired());
  snapshot(*scene, camera.get(), 8, 8);
  EXPECT_EQ(liveEntries(), baseline);
}

TEST_F(Offscreen, UploadsASourceSharedByTwoGeometriesOnce) {
  const std::vector<scene::Vec3> corners = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  // Made once outside the lambda, so both geometries refer to the same source object, while each
  // call of the lambda makes its own element.
  auto positions = scene::GeometrySource::vertices(corners);
  const auto make = [&] {
    auto g = scene::Geometry::make({positions}, {scene::GeometryElement::fromIndices(
                                                    indices, scene::PrimitiveType::triangles)});
    g->materials = {constantMaterial(Color::grey(1))};
    return scene::Node::make(g);
  };
  auto scene = scene::Scene::make();
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  scene->rootNode()->addChildNode(camera);
  snapshot(*scene, camera.get(), 8, 8);
  const CacheStatistics before = headlessRenderer().cacheStatistics();
  scene->rootNode()->addChildNode(make());
  scene->rootNode()->addChildNode(make());
  snapshot(*scene, camera.get(), 8, 8);
  const CacheStatistics after = headlessRenderer().cacheStatistics();
  // The shared positions need one vertex buffer. Two geometries with an element each need two
  // vertex arrays and two index buffers.
  EXPECT_EQ(after.vertexBuffers, before.vertexBuffers + 1);
  EXPECT_EQ(after.vertexArrays, before.vertexArrays + 2);
  EXPECT_EQ(after.indexBuffers, before.indexBuffers + 2);
}

TEST_F(Offscreen, SerialisesSnapshotsFromManyThreads) {
  std::shared_ptr<scene::Node> camera;
  auto scene = planeScene(Color::rgb(0.3, 0.6, 0.9), camera);
  auto lit = scene::makeSphere(0.8);
  lit->materials = {
      litMaterial(scene::LightingModel::blinn, Color::grey(0.8), Color::grey(0.5), 20)};
  scene->rootNode()->addChildNode(scene::Node::make(lit));
  scene->rootNode()->addChildNode(lightNode(scene::LightType::omni, 1000, {1, 1, 3}));
  const image::Image expected = snapshot(*scene, camera.get(), 48, 48);

  // Sized before the threads start, so the elements do not move while the threads write to them.
  std::vector<image::Image> pictures(6);
  std::vector<std::thread> threads;
  for (auto& picture : pictures) {
    // The captured reference names this round's element, so each thread writes its own picture and
    // needs no lock for it.
    threads.emplace_back(
        [&] { picture = headlessRenderer().snapshot(*scene, camera.get(), 48, 48); });
  }
  for (auto& thread : threads)
    thread.join();
  // Byte for byte equality: a snapshot that mixed in another's state would differ somewhere.
  for (const auto& picture : pictures)
    EXPECT_EQ(picture.pixels, expected.pixels);
}

TEST_F(Offscreen, LeavesTheCallersOwnContextCurrent) {
  std::shared_ptr<scene::Node> camera;
  auto scene = planeScene(Color::rgb(1, 0, 0), camera);
  headlessRenderer();
  detail::EglContext own;
  {
    // Makes the test's context current until the end of this block.
    detail::CurrentContext current(own);
    const Rgba centre = pixelAt(snapshot(*scene, camera.get(), 8, 8), 4, 4);
    EXPECT_GT(centre.r, 250);
    // The snapshot draws and reads back correctly, yet the caller's context must be the current
    // one again when it returns.
    EXPECT_EQ(eglGetCurrentContext(), own.handle());
  }
  // Leaving the block released the context, so this thread has none, neither the test's nor the
  // renderer's.
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(RenderErrorText, SaysWhatFailed) {
  EXPECT_EQ(RenderError::unavailable("no EGL display").localizedDescription(),
            "Offscreen rendering is unavailable: no EGL display");
  EXPECT_EQ(
      RenderError::failed("out of memory for a 4096 x 4096 framebuffer").localizedDescription(),
      "Offscreen rendering failed: out of memory for a 4096 x 4096 framebuffer");
  // The code tells the two kinds of error apart without comparing texts.
  EXPECT_EQ(RenderError::unavailable("x").code(), RenderError::Code::unavailable);
}

}  // namespace
}  // namespace vf::render::test

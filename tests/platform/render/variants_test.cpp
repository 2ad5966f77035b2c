// Snapshots draw with shader variants and resolve their samples with a program of their own:
// both must give exactly the bytes the general program and the driver's blit give.

#include <cstring>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/render/detail/sample_resolve.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/primitives.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::Vec3;

// Base side of the pictures in pixels; the variant test doubles it for the width, giving 128 x 64.
constexpr int kSize = 64;

// 4 x 4 texels in four colours, half of them translucent.
std::shared_ptr<const image::Image> checkerImage() {
  // At four bytes per texel the picture takes 64 bytes, and the buffer has that size before any
  // texel is written. Red and green grow by 60 a step and end at 180, within a byte. Texel (1, 2)
  // has an odd sum and becomes 60, 120, 255, 255; texel (2, 2) has an even one and becomes 120,
  // 120, 40, 128.
  auto picture = std::make_shared<image::Image>();
  picture->width = picture->height = 4;
  picture->pixels.resize(4 * 4 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = picture->pixel(x, y);
      p[0] = static_cast<std::uint8_t>(60 * x);
      p[1] = static_cast<std::uint8_t>(60 * y);
      p[2] = static_cast<std::uint8_t>((x + y) % 2 ? 255 : 40);
      p[3] = (x + y) % 2 ? 255 : 128;
    }
  }
  return picture;
}

// Turned on all three axes, a box shows several faces at once, so one draw shades several normals.
std::shared_ptr<scene::Node> tilted(std::shared_ptr<scene::Geometry> geometry, float x) {
  auto node = scene::Node::make(std::move(geometry));
  node->setPosition({x, 0, 0});
  node->setEulerAngles({0.5f, 0.6f, 0.2f});
  return node;
}

// Every kind of draw at once: the four lighting models over boxes with normals, a mesh
// without normals, vertex colours, a translucent texture, lines and points, under an omni,
// a directional and a spot light.
std::shared_ptr<scene::Scene> everyKindOfDraw() {
  auto scene = scene::Scene::make();
  const scene::LightingModel models[] = {scene::LightingModel::constant,
                                         scene::LightingModel::lambert, scene::LightingModel::phong,
                                         scene::LightingModel::blinn};
  // The box centres step by 1.2 from -3 to -1.8, -0.6 and 0.6, all at y 0. The other meshes sit at
  // y 1.3 or -1.3, clear of that row's centre line.
  float x = -3;
  for (const auto model : models) {
    auto box = scene::makeBox(0.8, 0.8, 0.8);
    box->materials = {litMaterial(model, Color::rgb(0.8, 0.4, 0.2), Color::grey(0.6), 20)};
    scene->rootNode()->addChildNode(tilted(box, x));
    x += 1.2f;
  }
  // The four heights don't fit one plane, so the two triangles of the quad face different ways.
  const std::vector<Vec3> corners = {
      {-0.5f, -0.5f, 0.2f}, {0.5f, -0.5f, -0.2f}, {0.5f, 0.5f, 0.3f}, {-0.5f, 0.5f, 0}};
  const std::vector<std::uint32_t> quad = {0, 1, 2, 0, 2, 3};
  auto bare = geometry(
      corners, quad, scene::PrimitiveType::triangles,
      litMaterial(scene::LightingModel::blinn, Color::rgb(0.3, 0.7, 0.9), Color::grey(0.3), 8));
  bare->materials.front()->isDoubleSided = true;
  auto bareNode = scene::Node::make(bare);
  bareNode->setPosition({-2, 1.3f, 0});
  scene->rootNode()->addChildNode(bareNode);

  // The third colour has alpha 0.5, so here translucency comes from a vertex and not from a
  // texture.
  const std::vector<scene::Vec4> colours = {
      {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}, {1, 1, 0, 1}};
  auto coloured = scene::Geometry::make(
      {scene::GeometrySource::vertices(corners), scene::GeometrySource::colors(colours)},
      {scene::GeometryElement::fromIndices(quad, scene::PrimitiveType::triangles)});
  coloured->materials = {litMaterial(scene::LightingModel::lambert, Color::grey(1))};
  auto colouredNode = scene::Node::make(coloured);
  colouredNode->setPosition({-0.5f, 1.3f, 0});
  scene->rootNode()->addChildNode(colouredNode);

  auto textured = scene::makePlane(1, 1);
  auto material = litMaterial(scene::LightingModel::phong, Color::grey(1), Color::grey(0.5), 10);
  material->diffuse.contents = checkerImage();
  textured->materials = {material};
  auto texturedNode = scene::Node::make(textured);
  texturedNode->setPosition({1, 1.3f, 0.2f});
  scene->rootNode()->addChildNode(texturedNode);

  // Indices go in pairs, one pair per segment; the last pair, 3 and 0, closes the loop.
  const std::vector<std::uint32_t> outline = {0, 1, 1, 2, 2, 3, 3, 0};
  auto lines = geometry(corners, outline, scene::PrimitiveType::line,
                        constantMaterial(Color::rgb(1, 0.5, 0)));
  auto linesNode = scene::Node::make(lines);
  linesNode->setPosition({2.5f, 1.3f, 0});
  scene->rootNode()->addChildNode(linesNode);
  const std::vector<std::uint32_t> dots = {0, 1, 2, 3};
  auto points = geometry(corners, dots, scene::PrimitiveType::point,
                         litMaterial(scene::LightingModel::lambert, Color::rgb(0.2, 1, 0.4)));
  // Point size and its limit belong to the element, not the material, so they are set once the
  // geometry exists.
  points->elements().front()->pointSize = 0.2;
  points->elements().front()->maximumPointScreenSpaceRadius = 6;
  auto pointsNode = scene::Node::make(points);
  pointsNode->setPosition({2.5f, -1.3f, 0});
  scene->rootNode()->addChildNode(pointsNode);

  scene->rootNode()->addChildNode(lightNode(scene::LightType::omni, 900, {2, 2, 4}));
  scene->rootNode()->addChildNode(
      lightNode(scene::LightType::directional, 400, {0, 0, 0}, {-1, -0.5f, -1}));
  auto spot = lightNode(scene::LightType::spot, 700, {-2, 0, 3}, {-2, 0, 0});
  scene->rootNode()->addChildNode(spot);
  scene->rootNode()->addChildNode(lightNode(scene::LightType::ambient, 150));
  return scene;
}

// Each test makes the context current itself, before it builds anything that uses GL. As a member,
// the context outlives the locals of the test body.
class ShaderVariants : public PixelTest {
 protected:
  detail::EglContext context;
};

// One renderer draws one scene twice and just the shaderVariants setting changes in between. Two
// empty pictures would match as well, so more than 512 of the 8192 pixels must be covered before
// the comparison means anything.
TEST_F(ShaderVariants, DrawTheBytesOfTheGeneralProgram) {
  const auto scene = everyKindOfDraw();
  const auto camera = perspectiveCamera({0, 0, 7}, {0, 0, 0}, 50);
  scene->rootNode()->addChildNode(camera);
  detail::CurrentContext current(context);
  SceneRenderer renderer;
  image::Image pictures[2];
  for (const bool variants : {false, true}) {
    // Each pass gets its own framebuffer, so nothing of the first picture can show in the second.
    // It is gone at the end of the pass, so it must be read inside the loop.
    detail::OffscreenFramebuffer framebuffer(2 * kSize, kSize, 4);
    framebuffer.bindForDrawing();
    FrameSettings settings;
    settings.pixelWidth = 2 * kSize;
    settings.pixelHeight = kSize;
    settings.shaderVariants = variants;
    renderer.render(*scene, camera.get(), settings);
    pictures[variants] = framebuffer.read();
    keep(pictures[variants], variants ? "variants" : "general");
  }
  renderer.releaseAll();
  // Something of every kind is drawn...
  EXPECT_GT(coverage(pictures[0]).count, kSize * kSize / 8);
  // ...and the variants draw it byte for byte alike.
  ASSERT_EQ(pictures[0].pixels.size(), pictures[1].pixels.size());
  // The sizes must be equal first, since memcmp reads the first picture's length from both
  // buffers.
  EXPECT_EQ(
      std::memcmp(pictures[0].pixels.data(), pictures[1].pixels.data(), pictures[0].pixels.size()),
      0);
}

// Both resolves read the same drawn samples, so a difference can't come from drawing twice.
TEST_F(ShaderVariants, TheSampleResolveGivesTheBytesOfTheBlit) {
  const auto scene = everyKindOfDraw();
  const auto camera = perspectiveCamera({0, 0, 7}, {0, 0, 0}, 50);
  scene->rootNode()->addChildNode(camera);
  detail::CurrentContext current(context);
  SceneRenderer renderer;
  // One resolver serves both sample counts, so it also has to cope with the count changing between
  // reads.
  detail::SampleResolve resolve;
  // The counts snapshots use. (The driver's 2x blit keeps one sample of two; ours averages.)
  for (const int samples : {4, 8}) {
    SCOPED_TRACE(samples);
    GLint most = 0;
    // Counts above the driver's limit are skipped: with a limit of 4, the 8-sample pass doesn't
    // run.
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &most);
    if (samples > most) continue;
    detail::OffscreenFramebuffer framebuffer(kSize, kSize, samples);
    framebuffer.bindForDrawing();
    FrameSettings settings;
    settings.pixelWidth = settings.pixelHeight = kSize;
    renderer.render(*scene, camera.get(), settings);
    const image::Image blit = framebuffer.read();
    const image::Image own = framebuffer.read(&resolve);
    keep(own, "resolved");
    ASSERT_EQ(blit.pixels.size(), own.pixels.size());
    int largest = 0, differing = 0;
    for (std::size_t i = 0; i < blit.pixels.size(); ++i) {
      // Comparing byte by byte lets a failure tell how far off and how widespread it is: 200
      // against 198 raises largest to at least 2 and differing by 1.
      const int d = std::abs(int(blit.pixels[i]) - int(own.pixels[i]));
      largest = std::max(largest, d);
      differing += d > 0;
    }
    EXPECT_EQ(largest, 0) << differing << " bytes differ";
  }
  // GL objects can be deleted only while their context is current, so both releases come before
  // the end of the scope.
  resolve.release();
  renderer.releaseAll();
}

}  // namespace
}  // namespace vf::render::test

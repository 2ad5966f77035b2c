// Uploads under a per-frame budget: a big geometry's buffers fill over several frames, the
// geometry shows only from the frame they are complete, what fits the budget is drawn at once,
// and the finished picture is the one an unlimited frame draws.

#include <cstring>
#include <vector>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/scene/primitives.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

constexpr int kSide = 64;
constexpr int kGrid = 160;  // vertices per side of the big mesh

// A kGrid x kGrid grid of quads as polygons over the square [-1, 0.2]^2, with per-vertex
// colours stored at an odd offset (so they go through the converted-float path).
std::shared_ptr<scene::Node> bigGrid() {
  std::vector<scene::Vec3> positions;
  auto colorBytes = std::make_shared<scene::ByteBuffer>(1 + sizeof(float) * 4 * kGrid * kGrid);
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const float u = static_cast<float>(x) / (kGrid - 1);
      const float v = static_cast<float>(y) / (kGrid - 1);
      positions.push_back({-1.0f + 1.2f * u, -1.0f + 1.2f * v, 0.0f});
      const float color[4] = {u, v, 1.0f - u, 1.0f};
      std::memcpy(colorBytes->data() + 1 + (y * kGrid + x) * sizeof color, color, sizeof color);
    }
  }
  const int quads = (kGrid - 1) * (kGrid - 1);
  std::vector<std::uint32_t> words(quads, 4);
  for (int y = 0; y + 1 < kGrid; ++y) {
    for (int x = 0; x + 1 < kGrid; ++x) {
      const auto corner = static_cast<std::uint32_t>(y * kGrid + x);
      words.insert(words.end(), {corner, corner + 1, corner + 1 + kGrid, corner + kGrid});
    }
  }
  auto indexBytes = std::make_shared<scene::ByteBuffer>(words.size() * sizeof(std::uint32_t));
  std::memcpy(indexBytes->data(), words.data(), indexBytes->size());
  auto colors = std::make_shared<scene::GeometrySource>(colorBytes, scene::Semantic::color,
                                                        kGrid * kGrid, true, 4, 4, 1, 16);
  auto element =
      std::make_shared<scene::GeometryElement>(indexBytes, scene::PrimitiveType::polygon, quads, 4);
  auto grid =
      scene::Geometry::make({scene::GeometrySource::vertices(positions), colors}, {element});
  grid->materials = {constantMaterial(Color::grey(1))};
  return scene::Node::make(grid);
}

struct BudgetScene {
  std::shared_ptr<scene::Scene> scene = scene::Scene::make();
  std::shared_ptr<scene::Node> camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);

  BudgetScene() {
    // The small box comes first, so it takes its few bytes of the first frame's budget.
    auto box = scene::Node::make(scene::makeBox(0.4f, 0.4f, 0.4f));
    box->geometry()->materials = {constantMaterial(Color::rgb(1, 0, 0))};
    box->setPosition({0.6f, 0.6f, 0});
    scene->rootNode()->addChildNode(box);
    scene->rootNode()->addChildNode(bigGrid());
    scene->rootNode()->addChildNode(camera);
  }
};

struct Frame {
  image::Image picture;
  bool pending = false;
};

class UploadBudget : public PixelTest {
 protected:
  detail::EglContext context;
  detail::CurrentContext current{context};
  detail::OffscreenFramebuffer framebuffer{kSide, kSide, 1};

  Frame draw(SceneRenderer& renderer, const BudgetScene& s, std::uint64_t budget) {
    framebuffer.bindForDrawing();
    FrameSettings settings;
    settings.pixelWidth = settings.pixelHeight = kSide;
    settings.uploadBudgetBytes = budget;
    renderer.render(*s.scene, s.camera.get(), settings);
    return {framebuffer.read(), renderer.uploadsPending()};
  }
};

// The grid covers the lower left, the box the upper right; the rest is transparent.
bool gridShown(const image::Image& picture) {
  return pixelAt(picture, kSide / 4, kSide * 3 / 4).a > 128;
}
bool boxShown(const image::Image& picture) {
  const Rgba c = pixelAt(picture, kSide * 4 / 5, kSide / 5);
  return c.r > 200 && c.g < 50;
}

TEST_F(UploadBudget, ABigGeometryUploadsOverSeveralFramesAndShowsOnlyWhenComplete) {
  const BudgetScene s;
  SceneRenderer unlimited;
  const Frame reference = draw(unlimited, s, 0);
  keep(reference.picture, "unlimited");
  EXPECT_FALSE(reference.pending);
  ASSERT_TRUE(gridShown(reference.picture));
  ASSERT_TRUE(boxShown(reference.picture));

  // About 1.3 MB of grid data (positions, converted colours, fanned indices) at 64 KiB a frame.
  SceneRenderer budgeted;
  int frames = 0;
  Frame frame;
  do {
    frame = draw(budgeted, s, 64 * 1024);
    ++frames;
    ASSERT_LT(frames, 200) << "the uploads never finish";
    if (frame.pending) {
      EXPECT_FALSE(gridShown(frame.picture)) << "frame " << frames;
      EXPECT_TRUE(boxShown(frame.picture)) << "frame " << frames;
    }
  } while (frame.pending);
  keep(frame.picture, "budgeted");
  EXPECT_GT(frames, 10);
  EXPECT_EQ(frame.picture.pixels, reference.picture.pixels);

  // Nothing is uploaded again: the next frame is complete at once and the same.
  const Frame again = draw(budgeted, s, 64 * 1024);
  EXPECT_FALSE(again.pending);
  EXPECT_EQ(again.picture.pixels, reference.picture.pixels);
  EXPECT_EQ(budgeted.cacheStatistics().total(), unlimited.cacheStatistics().total());
  unlimited.releaseAll();
  budgeted.releaseAll();
}

TEST_F(UploadBudget, AGeometryReleasedMidUploadIsFreedAndTheRestCarryOn) {
  BudgetScene s;
  SceneRenderer renderer;
  ASSERT_TRUE(draw(renderer, s, 64 * 1024).pending);
  const std::size_t partly = renderer.cacheStatistics().total();
  // The grid goes while its buffers are half full; the box stays.
  s.scene->rootNode()->childNodes()[1]->removeFromParentNode();
  const Frame frame = draw(renderer, s, 64 * 1024);
  EXPECT_FALSE(frame.pending);
  EXPECT_TRUE(boxShown(frame.picture));
  EXPECT_LT(renderer.cacheStatistics().total(), partly);
  renderer.releaseAll();
}

}  // namespace
}  // namespace vf::render::test

// Triangle meshes drawn in slices (FrameSettings::trianglesPerSlice) give the pixels of one
// draw call: the triangles reach the framebuffer in the same order, so where overlapping
// triangles tie in depth the later one still wins.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/render/detail/sample_resolve.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

constexpr int kSide = 64;
constexpr int kTriangles = 2'003;  // not a multiple of any slice size below

// Overlapping triangles with a colour each, on three depth levels, from a fixed sequence:
// many pixels are covered several times at one depth, which only the draw order settles.
struct Overlaps {
  std::vector<scene::Vec3> positions;
  std::vector<float> colors;
};

Overlaps overlaps() {
  Overlaps made;
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (int t = 0; t < kTriangles; ++t) {
    const float z = -0.5f * static_cast<float>(t % 3);
    const float cx = 2 * next() - 1, cy = 2 * next() - 1;
    const float color[4] = {next(), next(), next(), 1};
    for (int corner = 0; corner < 3; ++corner) {
      made.positions.push_back({cx + 0.6f * next() - 0.3f, cy + 0.6f * next() - 0.3f, z});
      made.colors.insert(made.colors.end(), color, color + 4);
    }
  }
  return made;
}

std::shared_ptr<scene::Scene> overlapScene(bool indexed, std::shared_ptr<scene::Node>& camera) {
  const Overlaps data = overlaps();
  auto colorBytes = std::make_shared<scene::ByteBuffer>(data.colors.size() * sizeof(float));
  std::memcpy(colorBytes->data(), data.colors.data(), colorBytes->size());
  const auto count = static_cast<std::int64_t>(data.positions.size());
  auto colors = std::make_shared<scene::GeometrySource>(colorBytes, scene::Semantic::color, count,
                                                        true, 4, 4, 0, 16);
  std::shared_ptr<scene::GeometryElement> element;
  if (indexed) {
    // Reversed corners, so the indices are not the plain sequence.
    std::vector<std::uint32_t> indices;
    for (std::uint32_t t = 0; t < kTriangles; ++t)
      indices.insert(indices.end(), {3 * t + 2, 3 * t + 1, 3 * t});
    element = scene::GeometryElement::fromIndices(indices, scene::PrimitiveType::triangles);
  } else {
    element = scene::GeometryElement::sequential(scene::PrimitiveType::triangles, kTriangles);
  }
  auto geometry =
      scene::Geometry::make({scene::GeometrySource::vertices(data.positions), colors}, {element});
  auto material = constantMaterial(Color::grey(1));
  material->isDoubleSided = true;
  geometry->materials = {material};
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(scene::Node::make(geometry));
  camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1.2);
  scene->rootNode()->addChildNode(camera);
  return scene;
}

class SlicedDraws : public PixelTest {
 protected:
  detail::EglContext context;
  detail::CurrentContext current{context};
  detail::SampleResolve resolve;

  image::Image draw(const scene::Scene& scene, const scene::Node* camera, int samples,
                    std::int64_t trianglesPerSlice) {
    detail::OffscreenFramebuffer framebuffer(kSide, kSide, samples);
    framebuffer.bindForDrawing();
    FrameSettings settings;
    settings.pixelWidth = settings.pixelHeight = kSide;
    settings.trianglesPerSlice = trianglesPerSlice;
    renderer.render(scene, camera, settings);
    return framebuffer.read(&resolve);
  }

  void TearDown() override {
    renderer.releaseAll();
    resolve.release();
    PixelTest::TearDown();
  }

  SceneRenderer renderer;
};

TEST_F(SlicedDraws, GiveThePixelsOfOneDrawCall) {
  for (const bool indexed : {true, false}) {
    std::shared_ptr<scene::Node> camera;
    const auto scene = overlapScene(indexed, camera);
    for (const int samples : {1, 4}) {
      const image::Image whole = draw(*scene, camera.get(), samples, 0);
      keep(whole, "whole");
      ASSERT_GT(coverage(whole).count, kSide * kSide / 2);
      for (const std::int64_t slice : {1, 7, 500, 2'002, 2'003, 100'000}) {
        SCOPED_TRACE(testing::Message() << (indexed ? "indexed" : "sequential") << ", " << samples
                                        << " samples, slices of " << slice);
        const image::Image sliced = draw(*scene, camera.get(), samples, slice);
        EXPECT_EQ(sliced.pixels, whole.pixels);
        if (sliced.pixels != whole.pixels) keep(sliced, "sliced");
      }
    }
  }
}

}  // namespace
}  // namespace vf::render::test

// The snapshot level of detail: dense meshes drawn from their clustered copy give the picture
// of the full mesh within a small tolerance; small meshes are left as they are, byte for byte.

#include "platform/render/level_of_detail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::Vec3;

constexpr int kSide = 64;
constexpr int kSamples = 4;

// A closed torus of rings × sides quads, as an STL file stores it: three unshared corners
// per triangle, no normals (the thumbnail's flat look).
std::shared_ptr<scene::Geometry> torusSoup(int rings, int sides) {
  const auto point = [&](int i, int j) {
    const double u = 2 * std::numbers::pi * i / rings, v = 2 * std::numbers::pi * j / sides;
    const double r = 1 + 0.4 * std::cos(v);
    return Vec3(float(r * std::cos(u)), float(r * std::sin(u)), float(0.4 * std::sin(v)));
  };
  std::vector<Vec3> corners;
  corners.reserve(std::size_t(rings) * sides * 6);
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < sides; ++j) {
      const Vec3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      corners.insert(corners.end(), {a, b, c, a, c, d});
    }
  }
  auto geometry =
      scene::Geometry::make({scene::GeometrySource::vertices(corners)},
                            {scene::GeometryElement::sequential(scene::PrimitiveType::triangles,
                                                                std::int64_t(corners.size() / 3))});
  geometry->materials = {litMaterial(scene::LightingModel::blinn, Color::rgb(0.76, 0.81, 0.88),
                                     Color::rgb(0.2, 0.24, 0.3), 0.18)};
  geometry->materials[0]->isDoubleSided = true;
  return geometry;
}

// An open, wavy sheet of side × side quads, indexed, seen from both sides.
std::shared_ptr<scene::Geometry> wavySheet(int side) {
  std::vector<Vec3> positions;
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      const float u = 2.0f * float(x) / side - 1, v = 2.0f * float(y) / side - 1;
      positions.push_back({u, v, 0.25f * std::sin(4 * u) * std::cos(3 * v)});
    }
  }
  std::vector<std::uint32_t> indices;
  const auto at = [side](int x, int y) { return std::uint32_t(y * (side + 1) + x); };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
      indices.insert(indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
    }
  }
  auto material = litMaterial(scene::LightingModel::lambert, Color::rgb(0.8, 0.5, 0.3));
  material->isDoubleSided = true;
  return geometry(positions, indices, scene::PrimitiveType::triangles, material);
}

struct Framed {
  std::shared_ptr<scene::Scene> scene;
  std::shared_ptr<scene::Node> camera;
  std::shared_ptr<scene::Node> model;
};

Framed frame(std::shared_ptr<scene::Geometry> geometry, const Vec3& eye) {
  Framed framed{scene::Scene::make(), perspectiveCamera(eye, {0, 0, 0}, 38, {0, 0, 1}),
                scene::Node::make(std::move(geometry))};
  framed.scene->rootNode()->addChildNode(framed.model);
  framed.scene->rootNode()->addChildNode(lightNode(scene::LightType::omni, 1000, eye));
  framed.scene->rootNode()->addChildNode(lightNode(scene::LightType::ambient, 300));
  framed.scene->rootNode()->addChildNode(framed.camera);
  return framed;
}

std::int64_t triangles(const scene::Geometry& geometry) {
  std::int64_t count = 0;
  for (const auto& element : geometry.elements())
    count += element->primitiveCount();
  return count;
}

struct Similarity {
  double meanDifference = 0;  // per channel, 0..255
  double shareOver32 = 0;     // of channels that differ by more than 32
};

Similarity similarity(const image::Image& a, const image::Image& b) {
  Similarity result;
  std::size_t over = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    result.meanDifference += d;
    over += d > 32;
  }
  result.meanDifference /= double(a.pixels.size());
  result.shareOver32 = double(over) / double(a.pixels.size());
  return result;
}

class SnapshotLevelOfDetail : public PixelTest {
 protected:
  // Draws the scene, simplifies it for the same snapshot and draws it again: the two
  // pictures must be alike and the mesh much smaller.
  void expectAlike(Framed framed, double reduction) {
    headlessRenderer();
    const auto before = triangles(*framed.model->geometry());
    const image::Image full = snapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples);
    keep(full, "full");
    ASSERT_EQ(simplifyForSnapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples), 1u);
    const auto after = triangles(*framed.model->geometry());
    EXPECT_LT(double(after), double(before) / reduction) << before << " → " << after;
    const image::Image clustered =
        snapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples);
    keep(clustered, "clustered");
    ASSERT_EQ(full.pixels.size(), clustered.pixels.size());
    EXPECT_GT(coverage(full).count, kSide * kSide / 10);
    const Similarity alike = similarity(full, clustered);
    EXPECT_LT(alike.meanDifference, 1.0);
    EXPECT_LT(alike.shareOver32, 0.01);
  }
};

TEST_F(SnapshotLevelOfDetail, DenseClosedMeshLooksTheSame) {
  // 700 × 215 quads: 301,000 triangles for 16,384 samples.
  expectAlike(frame(torusSoup(700, 215), {3.5f, -3.5f, 3.2f}), 2);
}

TEST_F(SnapshotLevelOfDetail, DenseOpenMeshLooksTheSameFromEitherSide) {
  expectAlike(frame(wavySheet(400), {1.6f, -2.0f, 2.4f}), 2);
  expectAlike(frame(wavySheet(400), {-1.0f, 1.8f, -2.6f}), 2);
}

TEST_F(SnapshotLevelOfDetail, SmallMeshesAreLeftAsTheyAre) {
  headlessRenderer();
  // 2 × 50 × 50 triangles is below 64 × 64 × 4 samples.
  auto framed = frame(wavySheet(50), {1.6f, -2.0f, 2.4f});
  const auto original = framed.model->geometry();
  const image::Image before = snapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples);
  EXPECT_EQ(simplifyForSnapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples), 0u);
  EXPECT_EQ(framed.model->geometry(), original);
  const image::Image after = snapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples);
  EXPECT_EQ(before.pixels, after.pixels);
}

TEST_F(SnapshotLevelOfDetail, SharedMeshGetsOneCopyAndACameraInsideKeepsIt) {
  auto framed = frame(torusSoup(400, 200), {2.2f, -2.2f, 2.0f});
  auto twin = scene::Node::make(framed.model->geometry());
  twin->setPosition({0.5f, 0, 0});
  framed.scene->rootNode()->addChildNode(twin);
  EXPECT_EQ(simplifyForSnapshot(*framed.scene, framed.camera.get(), kSide, kSide, kSamples), 1u);
  EXPECT_EQ(twin->geometry(), framed.model->geometry());

  // A camera within the mesh's box sees parts of it as large as it likes.
  auto inside = frame(torusSoup(400, 200), {0.2f, 0.1f, 0.0f});
  EXPECT_EQ(simplifyForSnapshot(*inside.scene, inside.camera.get(), kSide, kSide, kSamples), 0u);
}

TEST_F(SnapshotLevelOfDetail, NonFiniteAndDegenerateInputIsSafe) {
  headlessRenderer();
  // A dense torus with a scattering of non-finite corners and collapsed triangles.
  auto torus = torusSoup(700, 215);
  const auto& source = *torus->source(scene::Semantic::vertex);
  std::vector<Vec3> corners(std::size_t(source.vectorCount()));
  std::memcpy(corners.data(), source.data()->data(), corners.size() * sizeof(Vec3));
  for (std::size_t i = 0; i < corners.size(); i += 997)
    corners[i].y = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 3; i + 2 < corners.size(); i += 3 * 101)
    corners[i + 1] = corners[i + 2] = corners[i];
  auto damaged =
      scene::Geometry::make({scene::GeometrySource::vertices(corners)}, torus->elements());
  damaged->materials = torus->materials;
  expectAlike(frame(damaged, {3.5f, -3.5f, 3.2f}), 2);

  // Zero-sized and unusable snapshots change nothing.
  auto framed = frame(torusSoup(400, 200), {2.2f, -2.2f, 2.0f});
  EXPECT_EQ(simplifyForSnapshot(*framed.scene, framed.camera.get(), 0, kSide, kSamples), 0u);
}

}  // namespace
}  // namespace vf::render::test

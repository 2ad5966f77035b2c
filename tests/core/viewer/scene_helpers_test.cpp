/*
 * Pins down, by exact numbers, what the scene helpers add to a scene or build as nodes: lights,
 * the fitting of a model to a common size, the thumbnail camera, and the outline, fill and label
 * of a plate. Fitting comes before the camera, whose expected position holds for a model already
 * normalised. The plate tests read vertices, indices and materials back from the finished
 * geometry, and null stands for an outline with too few points.
 */
#include "core/viewer/scene_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/scene/geometry.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

using scene::Vec3;

// Two opposite corners without any elements are enough here, because the bounding box comes from
// the vertices alone. The node can be measured but has nothing to draw.
std::shared_ptr<scene::Node> boxNode(const Vec3& min, const Vec3& max) {
  const std::vector<Vec3> corners{min, max};
  return scene::Node::make(scene::Geometry::make({scene::GeometrySource::vertices(corners)}, {}));
}

void expectVec(const Vec3& got, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
  EXPECT_NEAR(got.z, expected.z, tolerance);
}

// Flattens the element into one list, so that a whole triangulation, including its order, is
// compared in a single expectation.
std::vector<std::uint32_t> indicesOf(const scene::GeometryElement& element) {
  std::vector<std::uint32_t> out;
  for (std::int64_t i = 0; i < element.indexCount(); ++i)
    out.push_back(element.index(i));
  return out;
}

TEST(SceneHelpersTest, DefaultLights) {
  scene::Scene s;
  addDefaultLights(s);
  const auto& children = s.rootNode()->childNodes();
  // Has to stop the test on a mismatch, since the loop below indexes three children.
  ASSERT_EQ(children.size(), 3u);
  const struct {
    scene::LightType type;
    double intensity;
    Vec3 position;
  } expected[] = {{scene::LightType::omni, 900, {2, 2, 3}},
                  {scene::LightType::omni, 500, {-3, 1, -2}},
                  {scene::LightType::ambient, 250, {0, 0, 0}}};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_NE(children[i]->light(), nullptr);
    EXPECT_EQ(children[i]->light()->type, expected[i].type);
    EXPECT_EQ(children[i]->light()->intensity, expected[i].intensity);
    EXPECT_EQ(children[i]->position(), expected[i].position);
    EXPECT_TRUE(children[i]->name().empty());
  }
}

TEST(SceneHelpersTest, NormalizeScalesTheLargestSideTo1_5AboutTheCentre) {
  auto node = boxNode({0, 0, 0}, {30, 10, 5});
  normalizeNode(*node);
  // The largest side is 30, so the factor is 1.5 / 30 = 0.05, and it applies to the shorter sides
  // too, which keeps the proportions.
  EXPECT_FLOAT_EQ(node->scale().x, 0.05f);
  EXPECT_FLOAT_EQ(node->scale().z, 0.05f);
  // Column 3 of the pivot matrix holds its translation, here the centre of the box: half of 30, 10
  // and 5.
  expectVec(Vec3(node->pivot()[3]), {15, 5, 2.5f}, 1e-6f);
  // Seen from the parent the model is centred at the origin.
  const auto placed = node->boundingBox().transformed(node->localTransform());
  // The pivot moves the centre to the origin before scaling, so the x range 0 to 30 becomes -0.75
  // to 0.75.
  expectVec(placed.center(), {0, 0, 0}, 1e-6f);
  EXPECT_NEAR(placed.extent().x, 1.5f, 1e-6f);
}

// Without a positive, finite largest side there is nothing to divide 1.5 by. A single point has
// side 0, and the empty boxes have no side, so scale and pivot must both stay at identity.
TEST(SceneHelpersTest, NormalizeLeavesDegenerateNodesAlone) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::shared_ptr<scene::Node> node;
  };
  const Case cases[] = {
      {"no geometry", scene::Node::make()},
      {"a single point", boxNode({1, 2, 3}, {1, 2, 3})},
      // Non-finite vertices are skipped by the box; a box of only them is empty.
      {"only non-finite vertices", boxNode({nan, 0, 0}, {inf, 0, 0})},
  };
  for (const auto& c : cases) {
    normalizeNode(*c.node);
    EXPECT_EQ(c.node->scale(), Vec3(1, 1, 1)) << c.what;
    EXPECT_EQ(c.node->pivot(), scene::Mat4(1.0f)) << c.what;
  }
}

TEST(SceneHelpersTest, NormalizeRefusesAnInfiniteExtent) {
  // A box reaching to the largest floats has an extent that overflows to infinity.
  const float big = std::numeric_limits<float>::max();
  // The width would be twice the largest float, which is infinity. The test asks for finite values
  // in the scale and in all sixteen pivot entries, not for a particular size.
  auto node = boxNode({-big, 0, 0}, {big, 1, 1});
  normalizeNode(*node);
  EXPECT_TRUE(std::isfinite(node->scale().x));
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r)
      EXPECT_TRUE(std::isfinite(node->pivot()[c][r]));
  }
}

TEST(SceneHelpersTest, ThumbnailCameraFramesANormalisedCube) {
  // Sides whose diagonal a float cannot square frame the same as any other.
  for (const float side : {1.0f, 40.0f, 1e20f, 1e36f}) {
    SCOPED_TRACE(side);
    // Floats end near 3.4e38, so squaring a side of 1e20 (1e40) already overflows. Normalising
    // first brings each cube to side 1.5, which is why one set of camera numbers fits all four.
    auto model = boxNode({0, 0, 0}, {side, side, side});
    normalizeNode(*model);
    const auto camera = makeThumbnailCameraNode(*model);
    ASSERT_NE(camera->camera(), nullptr);
    EXPECT_EQ(camera->camera()->fieldOfView, 38);
    EXPECT_EQ(camera->camera()->zNear, 0.01);
    EXPECT_EQ(camera->camera()->zFar, 100);
    // The camera is handed over unattached: the caller has to add it to a scene.
    EXPECT_EQ(camera->parent(), nullptr);
    // Agrees with the position below: the square root of 2 x 2.5206² + 2.2056² is about 4.1919.
    EXPECT_NEAR(glm::length(camera->position()), 4.1919f, 1e-3f);
    expectVec(camera->position(), {2.5206f, -2.5206f, 2.2056f}, 1e-3f);
    // It looks at the origin with world +Z up in the picture.
    const Vec3 forward = camera->orientation() * Vec3(0, 0, -1);
    // A camera looks along its local -Z with +Y up, so rotating these two axes gives the viewing
    // direction and the picture's upward direction.
    const Vec3 up = camera->orientation() * Vec3(0, 1, 0);
    expectVec(forward, -glm::normalize(camera->position()), 1e-5f);
    // With no roll, up.z is the horizontal distance over the full one, 3.565 / 4.192, or about
    // 0.85. A camera upside down or lying on its side would fall below 0.5.
    EXPECT_GT(up.z, 0.5f);
    EXPECT_NEAR(glm::dot(up, forward), 0, 1e-5f);
  }
}

TEST(SceneHelpersTest, PlateLineClosesTheOutline) {
  const std::vector<Vec3> rectangle{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  const auto node = makePlateLineNode(rectangle, Color::rgb(1, 0, 0));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->name().empty());
  // The outline is raised by 0.05 while the fill node stays at zero, so the two do not lie in the
  // same plane.
  EXPECT_EQ(node->position(), Vec3(0, 0, 0.05f));
  const auto& geometry = *node->geometry();
  ASSERT_EQ(geometry.sources().size(), 1u);
  ASSERT_EQ(geometry.elements().size(), 1u);
  ASSERT_EQ(geometry.materials.size(), 1u);
  const auto& source = *geometry.sources()[0];
  EXPECT_EQ(source.semantic(), scene::Semantic::vertex);
  // Four corners plus the repeated first one.
  EXPECT_EQ(source.vectorCount(), 5);
  // Three floats of 4 bytes with no padding between vertices.
  EXPECT_EQ(source.dataStride(), 12);
  EXPECT_EQ(source.bytesPerComponent(), 4);
  EXPECT_EQ(source.vector(4), scene::Vec4(0, 0, 0, 0));  // the first corner once more
  const auto& element = *geometry.elements()[0];
  EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::line);
  EXPECT_EQ(element.primitiveCount(), 4);
  EXPECT_EQ(element.bytesPerIndex(), 4);
  // Lines are stored as separate pairs, not as a strip, so inner points appear twice. The last
  // pair ends at index 4, the repeated corner, and not at index 0.
  EXPECT_EQ(indicesOf(element), (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
  const auto& material = *geometry.materials[0];
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
  EXPECT_EQ(*material.diffuse.color(), Color::rgb(1, 0, 0));
  EXPECT_EQ(*material.emission.color(), Color::rgb(1, 0, 0));

  // Two points enclose nothing, so the result is null and a caller must check for it before adding
  // the node.
  EXPECT_EQ(makePlateLineNode(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, Color{}), nullptr);
}

TEST(SceneHelpersTest, PlateFillTriangulation) {
  struct Case {
    const char* what;
    std::vector<Vec3> polygon;
    std::vector<std::uint32_t> indices;  // empty: only checked for count and coverage
  };
  // Both diagonals of the 4 by 3 rectangle are 5 long, so the tie goes to 1-3 and gives triangles
  // 0,1,3 and 1,2,3. In the five-point case the first triangle, 0,1,2, lies on one edge and has no
  // area, but it is kept so that the count stays at points minus two.
  const Case cases[] = {
      // A convex quad is split along its shorter diagonal, 1-3 when both are equal.
      {"rectangle: split along a diagonal",
       {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}},
       {0, 1, 3, 1, 2, 3}},
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}},
      {"clockwise square is convex too",
       {{0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}},
       {0, 1, 3, 1, 2, 3}},
      {"collinear point on an edge keeps the fan",
       {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}},
       {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"vertical plate in the XZ plane",
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}},
       {0, 1, 3, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    const auto node = makePlateFillNode(c.polygon, Color::grey(0.5));
    ASSERT_NE(node, nullptr) << c.what;
    EXPECT_EQ(node->name(), "plateFillNode");
    EXPECT_EQ(node->position(), Vec3(0));
    const auto& geometry = *node->geometry();
    // The fill uses the outline's points as given, without the closing point that the line node
    // adds.
    EXPECT_EQ(geometry.sources()[0]->vectorCount(), static_cast<std::int64_t>(c.polygon.size()));
    const auto& element = *geometry.elements()[0];
    EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::triangles);
    // A polygon of n points splits into n - 2 triangles: 1 for the triangle, 2 for a quad, 3 for
    // five points.
    EXPECT_EQ(element.primitiveCount(), static_cast<std::int64_t>(c.polygon.size() - 2));
    EXPECT_EQ(indicesOf(element), c.indices) << c.what;
    const auto& material = *geometry.materials.at(0);
    EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
    EXPECT_TRUE(material.isDoubleSided);
    EXPECT_EQ(*material.emission.color(), Color::grey(0));  // emission left unset
  }
  EXPECT_EQ(makePlateFillNode(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, Color{}), nullptr);
}

// The signed area in the XY plane of each triangle of a concave outline's fill: all positive
// and summing to the outline's area means nothing is filled outside it.
TEST(SceneHelpersTest, ConcavePlateFillStaysInsideItsOutline) {
  // L-shaped beds starting at a tip of the L: a fan from there would cover the notch.
  const std::vector<Vec3> ell{{4, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}};
  // The same L begun at its other tip, so that the result cannot depend on a lucky starting
  // corner.
  const std::vector<Vec3> otherTip{{1, 4, 0}, {0, 4, 0}, {0, 0, 0},
                                   {4, 0, 0}, {4, 1, 0}, {1, 1, 0}};
  for (const auto* outline : {&ell, &otherTip}) {
    const auto node = makePlateFillNode(*outline, Color{});
    const auto indices = indicesOf(*node->geometry()->elements()[0]);
    // Six points give four triangles, hence 12 indices.
    ASSERT_EQ(indices.size(), (outline->size() - 2) * 3);
    double total = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
      const auto& a = (*outline)[indices[t]];
      const auto& b = (*outline)[indices[t + 1]];
      const auto& c = (*outline)[indices[t + 2]];
      // Half the cross product of two edges, positive when the corners run counterclockwise as the
      // outline does. A fan from (4,1) would begin with (4,1), (1,1), (1,4), which lies in the
      // notch and comes out as -4.5.
      const double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
      EXPECT_GT(area, 0);
      total += area;
    }
    // The L is a 4 by 1 foot plus a 1 by 3 upright: 4 + 3 = 7. Together with the positive areas,
    // the sum rules out overlaps and gaps.
    EXPECT_NEAR(total, 7.0, 1e-9);
  }
}

TEST(SceneHelpersTest, PlateLabelSitsOnItsPosition) {
  const auto colors = ThreeMFColors();
  const auto node = makePlateLabelNode("Plate 1", colors, {10, 20, 0.2f});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name(), "plateLabelNode");
  ASSERT_NE(node->geometry(), nullptr);
  // Without a usable font the geometry exists but has no elements, so the message points at the
  // machine's fonts.
  ASSERT_FALSE(node->geometry()->elements().empty()) << "no font for the label";
  ASSERT_EQ(node->geometry()->materials.size(), 1u);
  const auto& material = *node->geometry()->materials[0];
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
  EXPECT_EQ(*material.diffuse.color(), colors.lightPlateInfo);
  EXPECT_EQ(*material.emission.color(), colors.lightPlateInfo);

  const auto placed = node->boundingBox().transformed(node->localTransform());
  // In x and y the position is the lower left corner of the text, while in z it is the middle of
  // its depth: 0.15 deep about 0.2 spans 0.125 to 0.275.
  EXPECT_NEAR(placed.min.x, 10, 1e-4);
  EXPECT_NEAR(placed.min.y, 20, 1e-4);
  EXPECT_NEAR(placed.center().z, 0.2f, 1e-4);
  EXPECT_NEAR(placed.extent().z, 0.15f, 1e-4);
  EXPECT_GT(placed.extent().y, 8);  // size-12 text is about 12 units tall
  // The range is wide because glyph heights depend on the font in use.
  EXPECT_LT(placed.extent().y, 16);
}

}  // namespace
}  // namespace vf

/*
 * Checks the building blocks of a laser canvas scene: lines, labels, cameras, lights, the material
 * box, the base grid and the choice of fonts. Each test calls one builder and reads the resulting
 * nodes back, down to single vertices, so nothing is rendered. Nodes are found by their place
 * among the children, which makes the order in which a builder adds them part of what is tested.
 * Lines and labels share the unlit material check, and the grid tests first split their node into
 * lines and labels.
 */
#include "core/laser/canvas_primitives.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/glyphs/detail/font_lookup.h"
#include "platform/scene/camera.h"
#include "platform/scene/light.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

using scene::Vec3;

const Color kRed = Color::rgb(1, 0, 0);

// In the cube and the grid no two lines share a vertex, so line n runs from vertex 2n to vertex 2n
// + 1.
Vec3 vertex(const scene::Geometry& geometry, std::int64_t i) {
  return Vec3(geometry.source(scene::Semantic::vertex)->vector(i));
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Constant lighting with the same colour in diffuse and emission keeps the colour independent of
// the scene's lights. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectUnlit(const scene::Material& material, const Color& color) {
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
  ASSERT_TRUE(material.diffuse.color());
  EXPECT_EQ(*material.diffuse.color(), color);
  ASSERT_TRUE(material.emission.color());
  EXPECT_EQ(*material.emission.color(), color);
}

TEST(LineNode, OpenPolylineOfIndexPairs) {
  const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
  EXPECT_FALSE(makeLineNode({}, kRed));
  // One point makes no segment, so the result is null, as it is for no points.
  EXPECT_FALSE(makeLineNode(std::span(points).first(1), kRed));
  struct Case {
    std::size_t points;
    std::int64_t segments;
  };
  // A line of n points has n - 1 segments: 5 points give 4 segments and 8 indices, the last of
  // which is 4. A closed line would end on index 0 instead.
  for (const Case c : {Case{2, 1}, Case{5, 4}}) {
    const auto node = makeLineNode(std::span(points).first(c.points), kRed);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->name().empty());
    // The node is lifted by 0.1, while the vertices keep the z they were given.
    EXPECT_EQ(node->position(), Vec3(0, 0, 0.1f));
    const auto& geometry = *node->geometry();
    const auto& source = *geometry.source(scene::Semantic::vertex);
    EXPECT_EQ(source.vectorCount(), static_cast<std::int64_t>(c.points));
    EXPECT_EQ(source.componentsPerVector(), 3);
    EXPECT_EQ(source.bytesPerComponent(), 4);
    // Three floats of four bytes, packed without padding: 3 * 4 = 12.
    EXPECT_EQ(source.dataStride(), 12);
    ASSERT_EQ(geometry.elements().size(), 1u);
    const auto& element = *geometry.elements()[0];
    EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::line);
    EXPECT_EQ(element.bytesPerIndex(), 4);
    EXPECT_EQ(element.primitiveCount(), c.segments);
    // The last point is not joined to the first.
    EXPECT_EQ(element.index(element.indexCount() - 1), static_cast<std::uint32_t>(c.points - 1));
    ASSERT_EQ(geometry.materials.size(), 1u);
    expectUnlit(*geometry.materials[0], kRed);
  }
}

// The infinite point is dropped and the line is cut there. Segments 0-1 and 2-3 of the four
// remaining points are left, and the gap is not bridged, which would give three.
TEST(LineNode, NonFinitePointsBreakTheLine) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {inf, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const auto node = makeLineNode(points, kRed);
  ASSERT_TRUE(node);
  const auto& geometry = *node->geometry();
  EXPECT_EQ(geometry.source(scene::Semantic::vertex)->vectorCount(), 4);
  EXPECT_EQ(geometry.elements()[0]->primitiveCount(), 2);
  // The bad point must be gone from the vertices too, not just from the indices, or it would
  // stretch the box to infinity.
  EXPECT_TRUE(std::isfinite(node->boundingBox().max.x));
  // The NaN leaves a single point on either side, so no segment remains and there is no node.
  EXPECT_FALSE(makeLineNode(std::vector<Vec3>{{0, 0, 0}, {NAN, 0, 0}, {1, 1, 1}}, kRed));
}

TEST(TextLabelNode, FlatTextPivotedAtItsBottomCentre) {
  const auto node = makeTextLabelNode("10", 3.5, kRed);
  const auto& geometry = *node->geometry();
  // The geometry's name is the label's text. The grid tests rely on this to read the labels back.
  EXPECT_EQ(geometry.name, "10");
  const auto& box = geometry.boundingBox();
  EXPECT_EQ(box.min.z, 0);
  EXPECT_EQ(box.max.z, 0);
  EXPECT_GT(box.max.x, box.min.x);
  expectUnlit(*geometry.materials.at(0), kRed);
  // The position names the bottom centre of the box.
  node->setPosition(Vec3(10, 20, 0));
  // The local transform includes the pivot. Applied to the untransformed box, it must put the
  // middle of the bottom edge at (10, 20).
  const auto placed = node->boundingBox().transformed(node->localTransform());
  EXPECT_NEAR((placed.min.x + placed.max.x) / 2, 10, 1e-4);
  EXPECT_NEAR(placed.min.y, 20, 1e-4);
}

TEST(TopDownCamera, ScaleAndDepthFollowTheSpan) {
  struct Case {
    float span;
    double scale;
    double zFar;
  };
  // The scale is 0.6 times the span and the far plane 10 times, with lower limits of 1 and 1000. A
  // span of 400 gives 240 and 4000, while 0.5 would give 0.3 and 5, so both limits apply.
  for (const Case c : {Case{0.5f, 1, 1000}, Case{2000, 1200, 20000}, Case{400, 240, 4000}}) {
    scene::Scene scene;
    addTopDownCamera(scene, {200, -144}, c.span);
    const auto& children = scene.rootNode()->childNodes();
    ASSERT_EQ(children.size(), 2u);
    const auto& camera = *children[0]->camera();
    EXPECT_TRUE(camera.usesOrthographicProjection);
    EXPECT_NEAR(camera.orthographicScale, c.scale, 1e-9);
    EXPECT_EQ(camera.zNear, 0.1);
    EXPECT_NEAR(camera.zFar, c.zFar, 1e-9);
    // The height is twice the span, 800 for a span of 400, which stays well inside the far plane
    // at 4000.
    EXPECT_EQ(children[0]->position(), Vec3(200, -144, 2 * c.span));
    EXPECT_EQ(children[0]->orientation(), scene::Quat(1, 0, 0, 0));  // looks down -Z
    ASSERT_TRUE(children[1]->light());
    EXPECT_EQ(children[1]->light()->type, scene::LightType::ambient);
    EXPECT_EQ(children[1]->light()->intensity, 800);
  }
}

TEST(PerspectiveCamera, LooksAtTheBlockCentreFromTheFrontRight) {
  scene::Scene scene;
  addPerspectiveCamera(scene, {100, 100, 100});
  ASSERT_EQ(scene.rootNode()->childNodes().size(), 1u);
  const auto& node = *scene.rootNode()->childNodes()[0];
  const auto& camera = *node.camera();
  EXPECT_FALSE(camera.usesOrthographicProjection);
  EXPECT_EQ(camera.fieldOfView, 45);
  EXPECT_EQ(camera.zNear, 0.1);
  EXPECT_NEAR(camera.zFar, 2000, 1e-3);
  // The block stands on z = 0 and is centred in x and y, so its centre is at half its height.
  const Vec3 target(0, 0, 50);
  // For this block the distance is 1.8 times the diagonal: 1.8 * 173.205 = 311.77.
  EXPECT_NEAR(glm::length(node.position() - target), 311.77, 0.01);
  const Vec3 offset = node.position() - target;
  EXPECT_GT(offset.x, 0);
  EXPECT_LT(offset.y, 0);
  EXPECT_GT(offset.z, 0);
  // Its front (-Z) points at the target, its up leans toward +Z.
  expectNear(node.orientation() * Vec3(0, 0, -1), -glm::normalize(offset));
  EXPECT_GT((node.orientation() * Vec3(0, 1, 0)).z, 0);
}

TEST(StudioLights, ThreeLightsInOrder) {
  scene::Scene scene;
  addStudioLights(scene, {300, 200, 10});
  // The lights carry no names here, so they are told apart by the order in which they were added.
  const auto& children = scene.rootNode()->childNodes();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->light()->type, scene::LightType::omni);
  EXPECT_EQ(children[0]->light()->intensity, 900);
  EXPECT_EQ(children[0]->position(), Vec3(300, 300, 15));
  EXPECT_EQ(children[1]->light()->type, scene::LightType::omni);
  EXPECT_EQ(children[1]->light()->intensity, 400);
  EXPECT_EQ(children[1]->position(), Vec3(-300, -150, 10));
  EXPECT_EQ(children[2]->light()->type, scene::LightType::ambient);
  EXPECT_EQ(children[2]->light()->intensity, 300);
}

TEST(MaterialCube, WireframeEdgesThenTranslucentBox) {
  const auto cube = makeMaterialCubeNode(kRed, 300, 200, 10);
  EXPECT_TRUE(cube->name().empty());
  ASSERT_EQ(cube->childNodes().size(), 2u);
  const auto& wireframe = *cube->childNodes()[0];
  EXPECT_EQ(wireframe.name(), "wireframe");
  const auto& lines = *wireframe.geometry();
  // Each of the 12 edges has two vertices of its own, 24 in all, and not the 8 shared corners.
  EXPECT_EQ(lines.source(scene::Semantic::vertex)->vectorCount(), 24);
  EXPECT_EQ(lines.elements()[0]->primitiveCount(), 12);
  expectUnlit(*lines.materials[0], kRed);
  // First edge c0-c1 on the base, ninth edge c0-c4 upright.
  EXPECT_EQ(vertex(lines, 0), Vec3(-150, 100, 0));
  EXPECT_EQ(vertex(lines, 1), Vec3(150, 100, 0));
  // The ninth edge has index 8, so its vertices are 16 and 17.
  EXPECT_EQ(vertex(lines, 16), Vec3(-150, 100, 0));
  EXPECT_EQ(vertex(lines, 17), Vec3(-150, 100, 10));

  const auto& box = *cube->childNodes()[1];
  // The box geometry is centred on its own origin, from -5 to 5 in z. Raising the node by half the
  // height of 10 makes it stand on z = 0 like the wireframe.
  EXPECT_EQ(box.position(), Vec3(0, 0, 5));
  const auto bounds = box.geometry()->boundingBox();
  expectNear(bounds.min, {-150, -100, -5});
  expectNear(bounds.max, {150, 100, 5});
  const auto& material = *box.geometry()->firstMaterial();
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
  EXPECT_EQ(*material.diffuse.color(), Color::grey(0.92, 0.12));
  EXPECT_TRUE(material.isDoubleSided);
  // With an opacity of only 0.12 the box must not hide what is drawn behind it later, so it leaves
  // the depth buffer alone.
  EXPECT_FALSE(material.writesToDepthBuffer);
  EXPECT_EQ(material.blendMode, scene::BlendMode::alpha);
}

// Holds shared ownership of the lines and copies of the rest, so it stays valid after the grid
// node is gone. Several tests pass a temporary node and depend on this.
struct GridParts {
  std::shared_ptr<scene::Geometry> lines;
  std::vector<std::string> labels;
  std::vector<Vec3> labelPositions;
};

// Takes the first child as the lines and every later one as a label, in order. For a grid without
// children the lines stay null.
GridParts gridParts(const scene::Node& grid) {
  GridParts parts;
  for (std::size_t i = 0; i < grid.childNodes().size(); ++i) {
    const auto& child = *grid.childNodes()[i];
    if (i == 0) {
      parts.lines = child.geometry();
      continue;
    }
    parts.labels.push_back(child.geometry()->name);
    parts.labelPositions.push_back(child.position());
  }
  return parts;
}

// The end is included: steps(50) gives the six texts from 0 to 50.
std::vector<std::string> steps(int to) {
  std::vector<std::string> out;
  for (int i = 0; i <= to; i += 10)
    out.push_back(std::to_string(i));
  return out;
}

TEST(BaseGrid, FiveMillimetreLinesAndLabelsEveryTen) {
  const auto colors = XCSColorScene();
  const auto grid = makeBaseGridNode(colors, 100, 50, 0, 0);
  const auto parts = gridParts(*grid);
  ASSERT_TRUE(parts.lines);
  // 11 horizontal then 21 vertical lines.
  EXPECT_EQ(parts.lines->elements()[0]->primitiveCount(), 32);
  // Lines are laid from the top left corner, at half the extents: (-100 / 2, 50 / 2). Rows go down
  // from there and columns go right.
  EXPECT_EQ(vertex(*parts.lines, 0), Vec3(-50, 25, 0));
  EXPECT_EQ(vertex(*parts.lines, 1), Vec3(50, 25, 0));
  EXPECT_EQ(vertex(*parts.lines, 21), Vec3(50, -25, 0));   // the last horizontal line
  EXPECT_EQ(vertex(*parts.lines, 22), Vec3(-50, -25, 0));  // the first vertical line
  EXPECT_EQ(vertex(*parts.lines, 23), Vec3(-50, 25, 0));
  expectUnlit(*parts.lines->materials[0], colors.lightPlateGrid.withAlpha(0.6));

  std::vector<std::string> expected = steps(100);
  const auto left = steps(50);
  expected.insert(expected.end(), left.begin(), left.end());
  // The top labels come first, 0 to 100, then the left ones, 0 to 50. Index 12 is therefore the
  // second of the left labels, after eleven on top.
  EXPECT_EQ(parts.labels, expected);
  // Labels sit 5 outside the grid: the top "10" is at x = -50 + 10 and y = 25 + 5, the left "10"
  // at x = -50 - 5 and y = 25 - 10.
  EXPECT_EQ(parts.labelPositions[1], Vec3(-40, 30, 0));   // top "10"
  EXPECT_EQ(parts.labelPositions[12], Vec3(-55, 15, 0));  // left "10"
}

TEST(BaseGrid, CountsRoundHalvesUpAndCoverTheOrigin) {
  const auto colors = XCSColorScene();
  // Width 12: two steps, vertical lines at -6, -1 and 4; horizontal ones still span -6 to 6.
  const auto narrow = gridParts(*makeBaseGridNode(colors, 12, 0, 0, 0));
  // 12 / 5 = 2.4 rounds to 2 steps and so 3 vertical lines; a height of 0 still gives one
  // horizontal line.
  EXPECT_EQ(narrow.lines->elements()[0]->primitiveCount(), 1 + 3);
  EXPECT_EQ(vertex(*narrow.lines, 1).x, 6);
  EXPECT_EQ(vertex(*narrow.lines, 2).x, -6);
  EXPECT_EQ(vertex(*narrow.lines, 4).x, -1);
  EXPECT_EQ(vertex(*narrow.lines, 6).x, 4);
  EXPECT_EQ(narrow.labels, (std::vector<std::string>{"0", "10", "0"}));
  // 102.5 / 5 = 20.5 rounds to 21 vertical steps.
  const auto wide = gridParts(*makeBaseGridNode(colors, 102.5f, 0, 0, 0));
  EXPECT_EQ(wide.lines->elements()[0]->primitiveCount(), 1 + 22);
  // An offset material: the grid starts at the canvas origin (-A, B).
  const auto offset = gridParts(*makeBaseGridNode(colors, 300, 200, 10, 20));
  // Half the size plus the origin, with x negated: -(150 + 10) = -160 and 100 + 20 = 120.
  EXPECT_EQ(vertex(*offset.lines, 0), Vec3(-160, 120, 0));
  EXPECT_EQ(offset.labelPositions[0], Vec3(-160, 125, 0));
}

TEST(BaseGrid, UnusableExtentsGiveAnEmptyGrid) {
  const auto colors = XCSColorScene();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float width, height, originX, originY;
  };
  // The last row has two finite values whose sum exceeds the float range, so checking each value
  // by itself would not be enough.
  const Case cases[] = {
      {-10, 50, 0, 0},    // negative width
      {100, 50, 0, -60},  // height plus origin negative
      {NAN, 50, 0, 0},       {inf, 50, 0, 0},
      {100, 50, inf, 0},     {1e9f, 50, 0, 0},  // far beyond the line cap
      {10005, 50, 0, 0},                        // 2001 steps
      {3e38f, 50, 3e38f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.height));
    // The node itself is still returned, only without children, so a caller need not expect null
    // here.
    EXPECT_TRUE(
        makeBaseGridNode(colors, c.width, c.height, c.originX, c.originY)->childNodes().empty());
  }
  // 2000 steps are still drawn.
  EXPECT_FALSE(makeBaseGridNode(colors, 10000, 0, 0, 0)->childNodes().empty());
}

// Switches a global setting for one scope and puts it back even when an ASSERT leaves the test
// early. The destructor always enables it and restores no earlier state, so two of these must not
// be nested.
struct WithoutFontconfig {
  WithoutFontconfig() { glyphs::detail::setFontconfigEnabled(false); }
  ~WithoutFontconfig() { glyphs::detail::setFontconfigEnabled(true); }
};

// The expected names need the DejaVu fonts to be installed. A face asked for as Regular is
// reported as Book, its own name in DejaVu Sans. When the family is unknown, the requested Bold is
// dropped as well.
TEST(ResolveFont, ByPostScriptNameFamilyAndFace) {
  struct Case {
    const char* family;
    const char* subfamily;
    const char* expectedFamily;
    const char* expectedStyle;
  };
  const Case cases[] = {
      {"DejaVu Sans", "Bold", "DejaVu Sans", "Bold"},     // DejaVuSans-Bold
      {"DejaVu Sans", "Regular", "DejaVu Sans", "Book"},  // DejaVuSans
      {"DejaVu Sans", "", "DejaVu Sans", "Book"},
      {"DejaVu Serif", "Bold Italic", "DejaVu Serif", "Bold Italic"},  // by family and face
      {"DejaVu Sans Mono", "Oblique", "DejaVu Sans Mono", "Oblique"},
      {"No Such Family", "Bold", "DejaVu Sans", "Book"},  // the system font
      {"", "", "DejaVu Sans", "Book"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " / " + c.subfamily);
    const auto font = resolveFont(c.family, c.subfamily, 4.5);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), c.expectedFamily);
    EXPECT_EQ(font->style(), c.expectedStyle);
    EXPECT_EQ(font->size(), 4.5);
  }
}

// Even a family that the test above does find falls back to DejaVu Sans here; the requested size
// is kept.
TEST(ResolveFont, FallsBackToTheSystemFontWithoutFontconfig) {
  WithoutFontconfig sandbox;
  for (const auto* family : {"DejaVu Serif", "No Such Family"}) {
    const auto font = resolveFont(family, "Bold", 7);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), "DejaVu Sans");
    EXPECT_EQ(font->size(), 7);
  }
}

}  // namespace
}  // namespace vf

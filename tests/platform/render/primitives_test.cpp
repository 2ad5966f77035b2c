// Primitives: lines and points in their colour, point sizes in pixels, every index width and
// primitive type, interleaved sources, and elements that index past their vertices.

#include <cstring>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/render/scene_renderer.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::PrimitiveType;
using scene::Vec3;

// Draws points, lines and triangles in an orthographic view and checks which pixels they cover.
// Many tests compare two ways of drawing the same shape: another index width or primitive type,
// another memory layout, or many nodes against one geometry. That way the expected picture comes
// from the renderer itself, and a minimum pixel count guards some of them against two empty
// pictures agreeing. The line tests also read the cache statistics after a frame to see how many
// merged batches it kept.
constexpr int kSize = 33;  // odd: the origin lands on the centre of pixel (16, 16)
constexpr int kCentre = kSize / 2;

// Makes a scene of the content and a camera looking down from +Z, and gives the camera back
// through the reference. With the default half height of 1 the view spans -1 to 1, so a 33 pixel
// picture has 16.5 pixels per unit.
std::shared_ptr<scene::Scene> sceneWith(std::shared_ptr<scene::Node> content,
                                        std::shared_ptr<scene::Node>& camera,
                                        double halfHeight = 1) {
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(std::move(content));
  camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, halfHeight);
  scene->rootNode()->addChildNode(camera);
  return scene;
}

class Primitives : public PixelTest {};

TEST_F(Primitives, AConstantLineIsOnePixelWideInItsColour) {
  const std::vector<Vec3> ends = {{-0.8f, 0, 0}, {0.8f, 0, 0}};
  const std::vector<std::uint32_t> indices = {0, 1};
  std::shared_ptr<scene::Node> camera;
  auto scene = sceneWith(scene::Node::make(geometry(ends, indices, PrimitiveType::line,
                                                    constantMaterial(Color::rgb(0.2, 0.6, 0.9)))),
                         camera);
  const image::Image picture = snapshot(*scene, camera.get(), kSize, kSize);
  const Rgba middle = pixelAt(picture, kCentre, kCentre);
  // A constant material shows its colour unchanged: 0.2 * 255 = 51, 0.6 * 255 = 153, 0.9 * 255 =
  // 229.5.
  EXPECT_NEAR(middle.r, 51, 2);
  EXPECT_NEAR(middle.g, 153, 2);
  EXPECT_NEAR(middle.b, 230, 2);
  EXPECT_EQ(middle.a, 255);
  const Coverage covered = coverage(picture);
  // The line runs along y = 0, through the centres of row 16, so it cannot spill into a
  // neighbouring row.
  EXPECT_EQ(covered.height(), 1);
  // The ends are 1.6 of the view's 2 units apart, which is 0.8 of the width or about 26 pixels.
  // The tolerance leaves room for how the end pixels are counted.
  EXPECT_NEAR(covered.width(), 0.8 * kSize, 2);
}

struct PointCase {
  const char* name;
  // The point size is in scene units and the two limits are in pixels. Despite their names the
  // limits apply to the full width of the square: a minimum of 5 gives a square 5 pixels wide.
  double pointSize, minimumRadius, maximumRadius;
  // Scales the node above the point, to show that the point size is measured in the node's own
  // units.
  float parentScale;
  int expectedPixels;  // width of the square drawn
};

class PointSize : public PixelTest, public ::testing::WithParamInterface<PointCase> {};

// One scene unit is 16.5 pixels here.
TEST_P(PointSize, IsTheProjectedSizeClampedToTheScreenSpaceRadius) {
  const PointCase& c = GetParam();
  const std::vector<Vec3> point = {{0, 0, 0}};
  const std::vector<std::uint32_t> index = {0};
  auto cloud = geometry(point, index, PrimitiveType::point, constantMaterial(Color::rgb(0, 1, 0)));
  // A reference into the cloud, so the sizes set below take effect on the geometry that is drawn.
  auto& element = *cloud->elements()[0];
  element.pointSize = c.pointSize;
  element.minimumPointScreenSpaceRadius = c.minimumRadius;
  element.maximumPointScreenSpaceRadius = c.maximumRadius;
  auto parent = scene::Node::make();
  parent->setScale(Vec3(c.parentScale));
  parent->addChildNode(scene::Node::make(cloud));
  std::shared_ptr<scene::Node> camera;
  const image::Image picture = snapshot(*sceneWith(parent, camera), camera.get(), kSize, kSize);
  const Coverage covered = coverage(picture);
  EXPECT_EQ(covered.width(), c.expectedPixels);
  EXPECT_EQ(covered.height(), c.expectedPixels);
  const Rgba centre = pixelAt(picture, kCentre, kCentre);
  EXPECT_TRUE(centre.g > 250 && centre.r < 5 && centre.a == 255);
}

// Worked through at 16.5 pixels per unit: 0.3 gives 4.95, drawn as 5, and 0.15 under a scale of 2
// gives the same. A size of 0.1 gives 1.65 and is raised to 5, while 1 gives 16.5 and is cut to 7.
// When the maximum is below the minimum, the minimum wins, so limits of 3 and 1 give 3.
INSTANTIATE_TEST_SUITE_P(Radius, PointSize,
                         ::testing::Values(PointCase{"defaultIsOnePixel", 1, 0, 1, 1, 1},
                                           PointCase{"radiusOneToOne", 1, 1, 1, 1, 1},
                                           PointCase{"raisedToTheMinimum", 0.1, 5, 9, 1, 5},
                                           PointCase{"cutToTheMaximum", 1, 1, 7, 1, 7},
                                           PointCase{"projectedSize", 0.3, 1, 20, 1, 5},
                                           PointCase{"inTheNodesOwnUnits", 0.15, 1, 20, 2, 5},
                                           PointCase{"maximumBelowMinimum", 1, 3, 1, 1, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// A unit square, drawn the given way; all of them must cover the same pixels.
struct ElementCase {
  const char* name;
  PrimitiveType type;
  int bytesPerIndex;
  std::vector<std::uint32_t> data;  // polygon data starts with the corner counts
  // The number of triangles or polygons, not of indices: a strip of 4 indices holds 2 triangles,
  // and one four-cornered polygon counts as 1.
  std::int64_t primitives;
};

// Packs the values into indices of the requested width by copying the low bytes of each. A value
// must fit that width, so with one byte per index nothing above 255 can be used.
std::shared_ptr<scene::GeometryElement> element(const ElementCase& c) {
  auto bytes = std::make_shared<scene::ByteBuffer>(c.data.size() * c.bytesPerIndex);
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    std::memcpy(bytes->data() + i * c.bytesPerIndex, &c.data[i], c.bytesPerIndex);  // little endian
  }
  return std::make_shared<scene::GeometryElement>(bytes, c.type, c.primitives, c.bytesPerIndex);
}

// The corners run counter-clockwise from the lower left as seen from the camera, and the index
// lists rely on this order. The strip uses 0, 1, 3, 2 since its second triangle is built on the
// edge between 1 and 3, so it cuts the square along the other diagonal yet covers the same area.
const std::vector<Vec3> kSquare = {
    {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};

// Draws the square from the given positions and element in white, and keeps the picture with the
// test under the case's name. As a free function it has to be handed the fixture for that.
image::Image squareDrawnAs(PixelTest& test, const ElementCase& c,
                           std::shared_ptr<const scene::GeometrySource> positions) {
  auto square = scene::Geometry::make({std::move(positions)}, {element(c)});
  square->materials = {constantMaterial(Color::rgb(1, 1, 1))};
  std::shared_ptr<scene::Node> camera;
  auto scene = sceneWith(scene::Node::make(square), camera);
  image::Image picture = headlessRenderer().snapshot(*scene, camera.get(), kSize, kSize);
  test.keep(picture, c.name);
  return picture;
}

class Elements : public PixelTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(Elements, DrawTheSameSquare) {
  // Plain triangles with 32-bit indices, the form the other kinds are measured against.
  const ElementCase reference{"triangles32", PrimitiveType::triangles, 4, {0, 1, 2, 0, 2, 3}, 2};
  const Coverage expected =
      coverage(squareDrawnAs(*this, reference, scene::GeometrySource::vertices(kSquare)));
  // The square is 16.5 pixels wide, so it covers roughly 270. Without this check two blank
  // pictures would count as equal.
  ASSERT_GT(expected.count, 200);
  const Coverage actual =
      coverage(squareDrawnAs(*this, GetParam(), scene::GeometrySource::vertices(kSquare)));
  EXPECT_EQ(actual.count, expected.count);
  // An equal count could still come from a shifted square, so two edges are compared as well.
  EXPECT_EQ(actual.minX, expected.minX);
  EXPECT_EQ(actual.maxY, expected.maxY);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Elements,
    ::testing::Values(
        ElementCase{"triangles16", PrimitiveType::triangles, 2, {0, 1, 2, 0, 2, 3}, 2},
        ElementCase{"triangles8", PrimitiveType::triangles, 1, {0, 1, 2, 0, 2, 3}, 2},
        ElementCase{"strip", PrimitiveType::triangleStrip, 2, {0, 1, 3, 2}, 2},
        ElementCase{"polygon", PrimitiveType::polygon, 4, {4, 0, 1, 2, 3}, 1},
        // Two polygons: a triangle and the other half.
        ElementCase{"twoPolygons", PrimitiveType::polygon, 1, {3, 3, 0, 1, 2, 0, 2, 3}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Primitives, InterleavedSourcesWithOffsetsAndStridesDrawLikePackedOnes) {
  // Per vertex: 4 bytes of padding, position (3 floats), colour (4 bytes); stride 20.
  auto bytes = std::make_shared<scene::ByteBuffer>(kSquare.size() * 20);
  for (std::size_t i = 0; i < kSquare.size(); ++i) {
    // The position starts at byte 4 of its record, so a reader that ignored the offset would take
    // the padding for x.
    std::memcpy(bytes->data() + i * 20 + 4, &kSquare[i], 12);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    std::memcpy(bytes->data() + i * 20 + 16, red, 4);
  }
  // Four vertices of 3 floats, 4 bytes each, starting at byte 4 with 20 bytes from one to the
  // next.
  auto positions =
      std::make_shared<scene::GeometrySource>(bytes, scene::Semantic::vertex, 4, true, 3, 4, 4, 20);
  // The same buffer read again as 4 single bytes per vertex from byte 16. These are integers, so
  // 255 has to arrive as full intensity.
  auto colours = std::make_shared<scene::GeometrySource>(bytes, scene::Semantic::color, 4, false, 4,
                                                         1, 16, 20);
  const ElementCase triangles{"triangles", PrimitiveType::triangles, 4, {0, 1, 2, 0, 2, 3}, 2};
  auto square = scene::Geometry::make({positions, colours}, {element(triangles)});
  // White, so the red found at the centre can only come from the vertex colours.
  square->materials = {constantMaterial(Color::grey(1))};
  std::shared_ptr<scene::Node> camera;
  const image::Image interleaved =
      snapshot(*sceneWith(scene::Node::make(square), camera), camera.get(), kSize, kSize);
  const image::Image packed =
      squareDrawnAs(*this, triangles, scene::GeometrySource::vertices(kSquare));
  EXPECT_EQ(coverage(interleaved).count, coverage(packed).count);
  const Rgba centre = pixelAt(interleaved, kCentre, kCentre);
  EXPECT_TRUE(centre.r > 250 && centre.g < 5 && centre.b < 5);
}

TEST_F(Primitives, SourcesGlCannotReadInPlaceAreConverted) {
  // Positions at an odd offset with an odd stride: not float-aligned.
  auto bytes = std::make_shared<scene::ByteBuffer>(3 + kSquare.size() * 13);
  for (std::size_t i = 0; i < kSquare.size(); ++i)
    std::memcpy(bytes->data() + 3 + i * 13, &kSquare[i], 12);
  auto positions =
      std::make_shared<scene::GeometrySource>(bytes, scene::Semantic::vertex, 4, true, 3, 4, 3, 13);
  const ElementCase triangles{"triangles", PrimitiveType::triangles, 4, {0, 1, 2, 0, 2, 3}, 2};
  // The layout must make no difference to the picture, so the same square stored tightly is the
  // measure.
  const Coverage converted = coverage(squareDrawnAs(*this, triangles, positions));
  const Coverage packed =
      coverage(squareDrawnAs(*this, triangles, scene::GeometrySource::vertices(kSquare)));
  EXPECT_EQ(converted.count, packed.count);
  EXPECT_EQ(converted.minX, packed.minX);
}

TEST_F(Primitives, AnElementIndexingPastItsVerticesIsSkippedAndTheRestDrawn) {
  const ElementCase good{"good", PrimitiveType::triangles, 4, {0, 1, 2}, 1};
  // Index 99 is far beyond the four corners. Its other two indices are valid, so one bad index is
  // enough to drop the element.
  const ElementCase bad{"bad", PrimitiveType::triangles, 4, {0, 2, 99}, 1};
  // The bad element comes first, so the good one appears only if skipping goes on to the next
  // element and does not give up on the geometry.
  auto both = scene::Geometry::make({scene::GeometrySource::vertices(kSquare)},
                                    {element(bad), element(good)});
  both->materials = {constantMaterial(Color::grey(1))};
  std::shared_ptr<scene::Node> camera;
  auto scene = sceneWith(scene::Node::make(both), camera);
  const image::Image withBad = snapshot(*scene, camera.get(), kSize, kSize);
  const image::Image goodOnly =
      squareDrawnAs(*this, good, scene::GeometrySource::vertices(kSquare));
  EXPECT_EQ(coverage(withBad).count, coverage(goodOnly).count);
  // Half the square is well over 50 pixels, which shows that the comparison above was not between
  // two blank pictures.
  EXPECT_GT(coverage(goodOnly).count, 50);
}

TEST_F(Primitives, SequentialPointsDrawEachVertexThatExists) {
  // 33 pixels span 2 units, so 8 pixels are 16 / 33 of a unit and the points fall on the centres
  // of pixels 8, 16 and 24.
  const float eightPixels = 8 * 2.0f / kSize;  // on pixel centres
  const std::vector<Vec3> three = {{-eightPixels, 0, 0}, {0, 0, 0}, {eightPixels, 0, 0}};
  // A count of 1000 asks for far more points than the three vertices there are. The surplus must
  // be left out, not read from beyond the buffer.
  for (const std::int64_t count : {3, 1000}) {
    auto points = scene::Geometry::make({scene::GeometrySource::vertices(three)},
                                        {scene::GeometryElement::sequentialPoints(count)});
    points->materials = {constantMaterial(Color::grey(1))};
    std::shared_ptr<scene::Node> camera;
    const image::Image picture =
        snapshot(*sceneWith(scene::Node::make(points), camera), camera.get(), kSize, kSize);
    // Points have a default size of one pixel here, so the number of covered pixels is the number
    // of points drawn.
    EXPECT_EQ(coverage(picture).count, 3) << count;
  }
}

// 40 diagonal segments, one node each (every other one placed by its parent's transform, with
// materials equal in value but not shared), against the same segments in one geometry.
TEST_F(Primitives, ManyLineNodesDrawLikeOneGeometryOfTheSameLines) {
  auto separate = scene::Scene::make();
  std::vector<Vec3> all;
  for (int i = 0; i < 40; ++i) {
    const float x = -0.9f + 0.045f * static_cast<float>(i);
    const std::vector<Vec3> ends = {{x, -0.8f, 0}, {x + 0.3f, 0.8f, 0}};
    // Collects the same end points, in the same order, for the single geometry drawn later.
    all.insert(all.end(), ends.begin(), ends.end());
    const std::vector<std::uint32_t> pair = {0, 1};
    // A new geometry and a new material object each time, so merging has to go by the material's
    // values and not by its identity.
    auto node = scene::Node::make(
        geometry(ends, pair, PrimitiveType::line, constantMaterial(Color::rgb(0.9, 0.4, 0.1))));
    if (i % 2) {
      // Moved down by its parent and back up by its own position.
      auto parent = scene::Node::make();
      // The two shifts cancel exactly, as 0.25 has an exact binary form. That matters because the
      // pictures are compared byte for byte.
      parent->setPosition({0, -0.25f, 0});
      node->setPosition({0, 0.25f, 0});
      parent->addChildNode(node);
      separate->rootNode()->addChildNode(parent);
    } else {
      separate->rootNode()->addChildNode(node);
    }
  }
  // The 80 end points are numbered straight through. Each pair of indices is one segment, so
  // neighbouring segments stay unconnected.
  std::vector<std::uint32_t> indices(all.size());
  for (std::uint32_t i = 0; i < indices.size(); ++i)
    indices[i] = i;
  std::shared_ptr<scene::Node> camera;
  auto together =
      sceneWith(scene::Node::make(geometry(all, indices, PrimitiveType::line,
                                           constantMaterial(Color::rgb(0.9, 0.4, 0.1)))),
                camera);
  // A clone gives this scene a camera node of its own at the same place, while the original stays
  // in the other scene. It must be added last, as the snapshot below takes the last child as its
  // camera.
  separate->rootNode()->addChildNode(camera->clone());
  const image::Image merged =
      snapshot(*separate, separate->rootNode()->childNodes().back().get(), 64, 64);
  // All 40 nodes went into one batch, those under a moved parent included.
  EXPECT_EQ(headlessRenderer().cacheStatistics().lineBatches, 1u);
  const image::Image single = snapshot(*together, camera.get(), 64, 64);
  // Merging may change how the lines are submitted but not a single byte of the picture.
  EXPECT_EQ(merged.pixels, single.pixels);
  EXPECT_EQ(headlessRenderer().cacheStatistics().lineBatches, 0u);  // freed: unused last frame
}

TEST_F(Primitives, MergedLinesKeepTheirDrawOrderAndFollowChanges) {
  // Three horizontal lines over each other: red, red, then blue, which wins the tie.
  auto scene = scene::Scene::make();
  std::vector<std::shared_ptr<scene::Node>> nodes;
  // The lines lie at the same depth, so the one drawn last shows. The two reds are neighbours in
  // the order and can be merged without passing the blue one.
  for (const Color& color : {Color::rgb(1, 0, 0), Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)}) {
    const std::vector<Vec3> ends = {{-0.8f, 0, 0}, {0.8f, 0, 0}};
    const std::vector<std::uint32_t> pair = {0, 1};
    nodes.push_back(
        scene::Node::make(geometry(ends, pair, PrimitiveType::line, constantMaterial(color))));
    scene->rootNode()->addChildNode(nodes.back());
  }
  std::shared_ptr<scene::Node> camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  scene->rootNode()->addChildNode(camera);
  const Rgba first = pixelAt(snapshot(*scene, camera.get(), kSize, kSize), kCentre, kCentre);
  // Blue at the centre shows that the merged reds were still drawn before it.
  EXPECT_TRUE(first.b > 250 && first.r < 5);
  EXPECT_EQ(headlessRenderer().cacheStatistics().lineBatches, 1u);  // the two reds

  // Moving the second red line up shows it there; the old batch is replaced, not kept.
  const float fourPixels = 4 * 2.0f / kSize;
  // Four pixels are 8 / 33 of a unit. Only the node's transform changes, not its geometry, and the
  // batch must notice that too.
  nodes[1]->setPosition({0, fourPixels, 0});
  const image::Image moved = snapshot(*scene, camera.get(), kSize, kSize);
  // Rows count downwards from the top, so four pixels up in the scene is four rows less in the
  // picture.
  EXPECT_GT(pixelAt(moved, kCentre, kCentre - 4).r, 250);
  EXPECT_GT(pixelAt(moved, kCentre, kCentre).b, 250);
  snapshot(*scene, camera.get(), kSize, kSize);
  // Counted after a further unchanged frame: the moved reds still share one batch, and the one
  // from before the move is gone.
  EXPECT_EQ(headlessRenderer().cacheStatistics().lineBatches, 1u);
}

// Point sizes are logical pixels: at two device pixels per logical pixel they double.
TEST(SceneRendererOnItsOwnContext, DrawsPointsInDevicePixelsAndRecoversAfterReleasingEverything) {
  // Called for its effect alone, before this test makes a context of its own.
  headlessRenderer();  // same environment as the other tests
  detail::EglContext context;
  detail::CurrentContext current(context);
  const std::vector<Vec3> point = {{0, 0, 0}};
  const std::vector<std::uint32_t> index = {0};
  auto cloud = geometry(point, index, PrimitiveType::point, constantMaterial(Color::grey(1)));
  // Equal limits fix the point at 3 logical pixels, whatever size its projection has.
  cloud->elements()[0]->minimumPointScreenSpaceRadius = 3;
  cloud->elements()[0]->maximumPointScreenSpaceRadius = 3;
  std::shared_ptr<scene::Node> camera;
  auto scene = sceneWith(scene::Node::make(cloud), camera);

  // Declared after the context and the object that makes it current. Locals are destroyed in
  // reverse order, so the renderer goes while its context is still current.
  SceneRenderer renderer;
  // One renderer serves both rounds. The second starts with the cache emptied at the end of the
  // first, so it draws correctly only if everything is uploaded again.
  for (const double ratio : {1.0, 2.0}) {
    const int size = 34;  // even: the point's centre lies on a pixel corner
    detail::OffscreenFramebuffer framebuffer(size, size, 1);
    framebuffer.bindForDrawing();
    FrameSettings settings;
    settings.pixelWidth = settings.pixelHeight = size;
    settings.devicePixelRatio = ratio;
    renderer.render(*scene, camera.get(), settings);
    // The framebuffer stays 34 pixels wide in both rounds, so the growth from 3 to 6 comes from
    // the device pixel ratio alone.
    EXPECT_EQ(coverage(framebuffer.read()).width(), ratio == 1.0 ? 3 : 6);
    EXPECT_GT(renderer.cacheStatistics().total(), 0u);
    renderer.releaseAll();
    // The count was above zero just before, so reaching zero shows that the release did the work.
    EXPECT_EQ(renderer.cacheStatistics().total(), 0u);
  }
}

}  // namespace
}  // namespace vf::render::test

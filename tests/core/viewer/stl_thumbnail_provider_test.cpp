/*
 * Renders small models to thumbnails and judges the pictures by their pixels: size, coverage,
 * orientation, lighting and background. A file becomes a scene holding a normalised model, a
 * camera is aimed at that model, and a snapshot gives an image with a transparent background,
 * which the reply then draws over grey. Exact colors are compared only for that grey; rendered
 * shapes are measured by opaque rows or compared with a second rendering within a tolerance.
 */
#include "core/viewer/stl_thumbnail_provider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/viewer/scene_error.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"
#include "tests/core/viewer/mesh_fixtures.h"

namespace vf {
namespace {

using testing::TempFolder;

// The first and last rows with an opaque pixel, and the number of such pixels in each row. Both
// rows stay -1 for an empty picture, which is why the tests assert top >= 0 before relying on
// them.
struct Opaque {
  int top = -1, bottom = -1;
  std::vector<int> rowWidths;
};

Opaque opaqueRows(const image::Image& picture) {
  Opaque o;
  o.rowWidths.assign(static_cast<std::size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Alpha above 128 counts as opaque, which leaves out faintly covered pixels along the edges.
      if (picture.pixel(x, y)[3] > 128) ++o.rowWidths[static_cast<std::size_t>(y)];
    }
    if (o.rowWidths[static_cast<std::size_t>(y)] > 0) {
      // Top is set once, by the first row that has content, while bottom moves on with each later
      // one.
      if (o.top < 0) o.top = y;
      o.bottom = y;
    }
  }
  return o;
}

// A square pyramid standing on z = 0 with its apex high up the +Z axis.
std::vector<testing::Triangle> spike() {
  // The base is 2 by 2 and the height 10, so the picture is clearly narrower towards the apex and
  // shows which way is up.
  const glm::vec3 apex(0, 0, 10), a(-1, -1, 0), b(1, -1, 0), c(1, 1, 0), d(-1, 1, 0);
  // Four sides and a base of two triangles, all counterclockwise seen from outside.
  return {{a, b, apex}, {b, c, apex}, {c, d, apex}, {d, a, apex}, {a, c, b}, {a, d, c}};
}

TEST(STLThumbnailProviderTest, PixelSizes) {
  TempFolder folder;
  const auto url =
      folder.write("cube.stl", testing::binarySTL(testing::boxTriangles({0, 0, 0}, {1, 1, 1})));
  const STLThumbnailProvider provider;
  struct Case {
    Size canvas;
    double scale;
    // A width of -1 marks a size that is clamped, which is then checked as a range and not as an
    // exact number.
    int width, height;
  };
  // Each side is points times scale, so 128 x 2 = 256, and is limited on its own: an enormous
  // width leaves the height at 16. NaN ends up as one pixel, like zero.
  const Case cases[] = {
      {{0, 0}, 1, 1, 1},          // never below one pixel
      {{128, 128}, 2, 256, 256},  // points times scale
      {{64, 32}, 1, 64, 32},
      {{1e9, 16}, 1, -1, 16},  // clamped to what the renderer can allocate
      {{std::nan(""), 16}, 1, 1, 16},
  };
  for (const auto& c : cases) {
    const auto picture = provider.renderedThumbnailImage(url, c.canvas, c.scale);
    ASSERT_TRUE(picture.has_value());
    if (c.width > 0) {
      EXPECT_EQ(picture->width, c.width);
    } else {
      // The exact limit depends on the renderer, so anything from 1024 to 4096 is accepted.
      EXPECT_LE(picture->width, 4096);
      EXPECT_GE(picture->width, 1024);
    }
    EXPECT_EQ(picture->height, c.height);
  }
}

TEST(STLThumbnailProviderTest, ModelIsCentredUprightOnATransparentBackground) {
  TempFolder folder;
  const auto url = folder.write("spike.stl", testing::binarySTL(spike()));
  const auto picture = STLThumbnailProvider().renderedThumbnailImage(url, {128, 128}, 1);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->pixel(0, 0)[3], 0);
  EXPECT_EQ(picture->pixel(127, 127)[3], 0);
  const auto rows = opaqueRows(*picture);
  ASSERT_GE(rows.top, 0);
  // The model fills most of the height, about the middle.
  EXPECT_GT(rows.bottom - rows.top, 64);
  EXPECT_NEAR((rows.top + rows.bottom) / 2.0, 64, 12);
  // The apex (+Z) is at the top: the narrow rows come first.
  const auto span = rows.bottom - rows.top;
  // Measured an eighth of the height in from each end, away from the outermost rows. The lower row
  // must be more than twice as wide as the upper.
  const int nearTop = rows.rowWidths[static_cast<std::size_t>(rows.top + span / 8)];
  const int nearBottom = rows.rowWidths[static_cast<std::size_t>(rows.bottom - span / 8)];
  EXPECT_LT(nearTop * 2, nearBottom);
  // Lit: the visible faces are not black.
  const auto* middle = picture->pixel(64, rows.bottom - span / 8);
  // The sum of three channels, out of at most 765.
  EXPECT_GT(middle[0] + middle[1] + middle[2], 150);
}

TEST(STLThumbnailProviderTest, HugeCoordinatesDrawLikeSmallOnes) {
  TempFolder folder;
  const auto reference =
      folder.write("unit.stl", testing::binarySTL(testing::boxTriangles({1, 1, 1}, {2, 2, 2})));
  const auto expected =
      opaqueRows(*STLThumbnailProvider().renderedThumbnailImage(reference, {64, 64}, 1));
  // An empty reference would hold -1 in both rows, and comparing with it would prove nothing.
  ASSERT_GE(expected.top, 0);
  // The coordinates themselves fit a float, but from 1e20 on their squares do not. Each cube has
  // the proportions of the reference, so after normalising the same rows must be covered, give or
  // take one for rounding.
  for (const float size : {1e18f, 1e20f, 1e30f, 1e36f}) {
    SCOPED_TRACE(size);
    const auto url =
        folder.write("huge.stl", testing::binarySTL(testing::boxTriangles(
                                     {size, size, size}, {2 * size, 2 * size, 2 * size})));
    const auto picture = STLThumbnailProvider().renderedThumbnailImage(url, {64, 64}, 1);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->pixel(0, 0)[3], 0);
    const auto rows = opaqueRows(*picture);
    EXPECT_NEAR(rows.top, expected.top, 1);
    EXPECT_NEAR(rows.bottom, expected.bottom, 1);
  }
}

TEST(STLThumbnailProviderTest, ReplyDrawsTheModelOnGrey) {
  TempFolder folder;
  const auto url =
      folder.write("cube.stl", testing::binarySTL(testing::boxTriangles({0, 0, 0}, {1, 1, 1})));
  const auto reply = STLThumbnailProvider().thumbnailReply({url, {64, 64}, 2});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->contextSize, (Size{64, 64}));
  // The context size is in points, so at scale 2 the bitmap needs 64 x 2 = 128 pixels a side.
  image::BitmapContext context(128, 128);
  ASSERT_TRUE(reply->drawingBlock(context));
  // The model does not reach the corner, so this pixel shows the grey laid down by the drawing
  // block.
  const auto* corner = context.image().pixel(0, 0);
  EXPECT_EQ(corner[0], 235);
  EXPECT_EQ(corner[1], 237);
  EXPECT_EQ(corner[2], 242);
  const auto* centre = context.image().pixel(64, 64);
  EXPECT_FALSE(centre[0] == 235 && centre[1] == 237 && centre[2] == 242);
}

// A faceted ball (a UV sphere of 8 x 12 quads) with every fifth facet wound the other way.
std::vector<testing::Triangle> facetedBall() {
  constexpr int kRows = 8, kColumns = 12;
  // Theta runs down from the +Z pole and phi around the axis. The factor 1.3 stretches the ball
  // along Z.
  const auto at = [](int i, int j) {
    const double theta = M_PI * i / kRows, phi = 2 * M_PI * j / kColumns;
    return glm::vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                     1.3 * std::cos(theta));
  };
  std::vector<testing::Triangle> triangles;
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kColumns; ++j) {
      // Each quad is cut along one diagonal, giving 8 x 12 x 2 = 192 triangles. At the poles one
      // of the two shrinks to no area.
      triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  // Exchanging two corners reverses the winding and so the facet's normal. This hits triangles 0,
  // 5, 10 and so on, 39 in all.
  for (std::size_t k = 0; k < triangles.size(); k += 5)
    std::swap(triangles[k][1], triangles[k][2]);
  return triangles;
}

image::Image snapshotOf(const Url& url, STLSceneUse use) {
  auto [scene, model] = makeSTLScene(url, use);
  auto camera = makeThumbnailCameraNode(*model);
  // The camera comes without a parent and is placed at the root, the same space in which it was
  // aimed.
  scene->rootNode()->addChildNode(camera);
  auto picture = ThumbnailProvider::snapshotThumbnail(*scene, camera.get(), {96, 96}, 1);
  // A failed snapshot becomes an empty image, which the size assertions in the caller then catch.
  return picture ? *picture : image::Image{};
}

// A thumbnail's STL scene leaves the facet normals out; the renderer's flat normals from the
// screen draw the same picture, back faces and wrongly wound facets included.
TEST(STLThumbnailProviderTest, TheThumbnailSceneDrawsWhatTheViewerSceneDraws) {
  TempFolder folder;
  const auto url = folder.write("ball.stl", testing::binarySTL(facetedBall()));
  const auto [scene, model] = makeSTLScene(url, STLSceneUse::thumbnail);
  const auto& geometry = model->childNodes().at(0)->geometry();
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->source(scene::Semantic::normal), nullptr);
  EXPECT_NE(geometry->source(scene::Semantic::vertex), nullptr);
  const auto viewerScene = makeSTLScene(url, STLSceneUse::viewer);
  EXPECT_NE(viewerScene.second->childNodes().at(0)->geometry()->source(scene::Semantic::normal),
            nullptr);

  const image::Image viewer = snapshotOf(url, STLSceneUse::viewer);
  const image::Image thumbnail = snapshotOf(url, STLSceneUse::thumbnail);
  // Four bytes per pixel, so 36864 values. Both sizes are asserted because the loop indexes the
  // two pictures together.
  ASSERT_EQ(viewer.pixels.size(), 96u * 96u * 4u);
  ASSERT_EQ(thumbnail.pixels.size(), viewer.pixels.size());
  int largest = 0, differing = 0, covered = 0;
  for (std::size_t i = 0; i < viewer.pixels.size(); ++i) {
    const int d = std::abs(int(viewer.pixels[i]) - int(thumbnail.pixels[i]));
    largest = std::max(largest, d);
    // A difference of one step is put down to rounding and not counted.
    differing += d > 1;
    // Every fourth byte is alpha, so this counts pixels and not channels.
    covered += i % 4 == 3 && viewer.pixels[i] > 0;
  }
  // At least an eighth of the picture must be drawn, or two blank images would pass as equal.
  EXPECT_GT(covered, 96 * 96 / 8);
  // Rounding apart: the normals differ in their last bits.
  EXPECT_LE(largest, 6);
  EXPECT_LE(differing, 40);
}

// An OBJ file's own normals may be smooth: a thumbnail keeps them.
TEST(STLThumbnailProviderTest, AThumbnailOfAnOBJFileKeepsItsNormals) {
  TempFolder folder;
  // One flat triangle with a different normal at each corner. Normals derived from the screen
  // would be the same across it, so leaving the file's own out would change the shading.
  const auto url = folder.write("smooth.obj",
                                "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0.6 0 0.8\nvn 0 0.6 0.8\n"
                                "f 1//1 2//2 3//3\n");
  const auto [scene, model] = makeSTLScene(url, STLSceneUse::thumbnail);
  EXPECT_NE(model->childNodes().at(0)->geometry()->source(scene::Semantic::normal), nullptr);
}

// A file without triangles makes both entry points throw the loader's error instead of returning
// an empty optional.
TEST(STLThumbnailProviderTest, FailuresPassThrough) {
  TempFolder folder;
  const auto empty = folder.write("empty.stl", testing::binarySTL({}));
  EXPECT_THROW(STLThumbnailProvider().renderedThumbnailImage(empty, {64, 64}, 1), SceneError);
  EXPECT_THROW(STLThumbnailProvider().thumbnailReply({empty, {64, 64}, 1}), SceneError);
}

}  // namespace
}  // namespace vf

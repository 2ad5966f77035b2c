// Offscreen pictures of PLY and ASC files: the thumbnails, and loaded scenes in both colour
// modes. Each picture is also written beside the test (the build tree) to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/meshes/ply/asc_file_loader.h"
#include "core/meshes/ply/asc_thumbnail_provider.h"
#include "core/meshes/ply/ply_file_loader.h"
#include "core/meshes/ply/ply_thumbnail_provider.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/scene_helpers.h"
#include "platform/image/png_writer.h"
#include "platform/render/offscreen_renderer.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using testing::plyHeader;
using testing::TempFile;

// Red and grey are both counted among the drawn pixels and can't overlap: a red pixel leads both
// other channels by more than 60, while a grey one has a spread below 40. A pixel between the two,
// with a spread of 50 say, adds to drawn alone.
struct PixelCounts {
  int drawn = 0;  // not transparent
  int red = 0;    // clearly red
  int grey = 0;   // drawn without a strong hue (light grey, the blue-grey mesh material)
};

// Each pixel is read as four channels with alpha last. An alpha of 1 already counts as drawn, so
// softened edges are included in the total.
PixelCounts countPixels(const image::Image& picture) {
  PixelCounts counts;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto* p = picture.pixel(x, y);
      if (p[3] == 0) continue;
      ++counts.drawn;
      // The point colour 230, 20, 20 leads by 210, so a shaded red such as 100, 9, 9 still passes.
      if (p[0] > p[1] + 60 && p[0] > p[2] + 60) ++counts.red;
      const int low = std::min({p[0], p[1], p[2]});
      const int high = std::max({p[0], p[1], p[2]});
      if (high - low < 40) ++counts.grey;
    }
  }
  return counts;
}

// The name is relative, so the picture lands in the working directory. Names must differ between
// cases, or a later picture would take the place of an earlier one.
void keep(const image::Image& picture, const std::string& name) {
  image::writePNG(picture, name + ".png");
}

// A red ring of points in the x-y plane.
std::string redRingPLY() {
  testing::LittleEndian out;
  constexpr int kPoints = 4000;
  for (int i = 0; i < kPoints; ++i) {
    // The factor is a full turn in radians, so point 1000 of 4000 sits a quarter turn round at
    // about (0, 1, 0).
    const float angle = 6.2831853f * static_cast<float>(i) / kPoints;
    // One vertex is packed as three floats and three bytes, 15 bytes without padding, in the order
    // of the properties in the header below.
    out.put<float>({std::cos(angle), std::sin(angle), 0.0f}).put<std::uint8_t>({230, 20, 20});
  }
  // The count 4000 is spelled out in the header and has to change together with kPoints.
  return plyHeader({"format binary_little_endian 1.0", "element vertex 4000", "property float x",
                    "property float y", "property float z", "property uchar red",
                    "property uchar green", "property uchar blue"}) +
         out.text();
}

// The same ring as the PLY one, as tab-separated text. Point 0 becomes 1.000000, 0.000000, 0 and
// the colour 230, 20, 20.
std::string redRingASC() {
  std::string text = "# x y z r g b\n";
  for (int i = 0; i < 4000; ++i) {
    const double angle = 6.2831853 * i / 4000;
    text += std::to_string(std::cos(angle)) + "\t" + std::to_string(std::sin(angle)) +
            "\t0\t230\t20\t20\n";
  }
  return text;
}

// The corners are four alternate corners of a cube, so the solid is centred on the origin. Each
// face line begins with its corner count 3, followed by indices into the vertex lines.
const std::string kTetrahedron =
    plyHeader({"format ascii 1.0", "element vertex 4", "property float x", "property float y",
               "property float z", "property uchar red", "property uchar green",
               "property uchar blue", "element face 4", "property list uchar int vertex_indices"}) +
    "1 1 1 230 20 20\n-1 -1 1 230 20 20\n-1 1 -1 230 20 20\n1 -1 -1 230 20 20\n"
    "3 0 1 2\n3 0 3 1\n3 0 2 3\n3 1 3 2\n";

TEST(MeshThumbnailsTest, ColouredFilesAreDrawnInTheirColours) {
  const TempFile ply("ring.ply", redRingPLY());
  const TempFile asc("ring.asc", redRingASC());
  const TempFile mesh("tetrahedron.ply", kTetrahedron);
  // The rows hold references, so the files and providers are declared before them and outlive the
  // loop.
  struct Row {
    const char* name;
    const ThumbnailProvider& provider;
    const TempFile& file;
  };
  const PLYThumbnailProvider plyProvider;
  const ASCThumbnailProvider ascProvider;
  const Row rows[] = {{"thumbnail-ring-ply", plyProvider, ply},
                      {"thumbnail-ring-asc", ascProvider, asc},
                      {"thumbnail-tetrahedron", plyProvider, mesh}};
  for (const auto& row : rows) {
    // A 512 × 256 canvas at scale 2 is a 1024 × 512 picture.
    const auto picture =
        row.provider.renderedThumbnailImage(Url::fromLocalPath(row.file.path()), {512, 256}, 2);
    // An assertion rather than an expectation, because the lines after it dereference the
    // optional.
    ASSERT_TRUE(picture.has_value()) << row.name;
    EXPECT_EQ(picture->width, 1024) << row.name;
    EXPECT_EQ(picture->height, 512) << row.name;
    keep(*picture, row.name);
    const auto counts = countPixels(*picture);
    EXPECT_GT(counts.red, 200) << row.name;
    // Half of 1024 × 512 is 262 144 pixels. A painted background would make all 524 288 count as
    // drawn and fail here.
    EXPECT_LT(counts.drawn, picture->width * picture->height / 2) << row.name;
  }
}

TEST(MeshThumbnailsTest, FilesWithoutPointsGiveNoReply) {
  const TempFile ply("empty.ply", plyHeader({"element vertex 3", "property float x",
                                             "property float y", "property float z"}));
  const TempFile asc("comments.asc", "# nothing here\n");
  const quicklook::ThumbnailRequest plyRequest{Url::fromLocalPath(ply.path()), {128, 128}, 1};
  const quicklook::ThumbnailRequest ascRequest{Url::fromLocalPath(asc.path()), {128, 128}, 1};
  // An empty reply is expected rather than an exception, which would fail the test.
  EXPECT_FALSE(PLYThumbnailProvider().thumbnailReply(plyRequest).has_value());
  EXPECT_FALSE(ASCThumbnailProvider().thumbnailReply(ascRequest).has_value());

  const TempFile big("big.ply", plyHeader({"format binary_big_endian 1.0", "element vertex 3",
                                           "property float x"}));
  // Unlike the two files above, this one must let its parse error reach the caller.
  EXPECT_THROW(PLYThumbnailProvider().thumbnailReply({Url::fromLocalPath(big.path()), {64, 64}, 1}),
               PLYParseError);

  // A reply paints the picture over the light grey thumbnail background.
  const TempFile ring("ring.ply", redRingPLY());
  const auto reply =
      PLYThumbnailProvider().thumbnailReply({Url::fromLocalPath(ring.path()), {64, 32}, 2});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->contextSize, (Size{64, 32}));
  // The reply's size stays 64 × 32 at scale 2, so the canvas it is drawn on has twice that in
  // pixels.
  image::BitmapContext canvas(128, 64);
  EXPECT_TRUE(reply->drawingBlock(canvas));
  // The corner lies outside the ring, so its 235 comes from the background and not from a point.
  EXPECT_EQ(canvas.image().pixel(0, 0)[0], 235);
}

TEST(MeshThumbnailsTest, LoadedScenesInBothColourModes) {
  const TempFile ply("ring.ply", redRingPLY());
  const TempFile asc("ring.asc", redRingASC());
  const TempFile mesh("tetrahedron.ply", kTetrahedron);
  const PLYFileLoader plyLoader;
  const ASCFileLoader ascLoader;
  struct Row {
    const char* name;
    const ModelFileLoader& loader;
    const TempFile& file;
  };
  const Row rows[] = {
      {"ring-ply", plyLoader, ply}, {"ring-asc", ascLoader, asc}, {"tetrahedron", plyLoader, mesh}};
  for (const auto& row : rows) {
    for (const auto mode : {ColorMode::objectColor, ColorMode::fullColor}) {
      const std::string name =
          std::string(row.name) + (mode == ColorMode::fullColor ? "-full" : "-object");
      // The scene is loaded afresh for each mode, so nothing set by the previous mode carries
      // over.
      auto result = row.loader.loadSceneNow(Url::fromLocalPath(row.file.path()),
                                            ColorMode::objectColor, ThreeMFColors());
      // Switched in place, as the viewer does (a coloured mesh starts in full colour).
      result.colorController->applyColorMode(mode);
      const auto& root = result.scene->rootNode();
      // The camera is framed on the first child of the root, so the loader must have put at least
      // one node there.
      auto camera = makeThumbnailCameraNode(*root->childNodes().front());
      root->addChildNode(camera);
      const auto picture =
          render::OffscreenRenderer::shared().snapshot(*result.scene, camera.get(), 256, 256, 4);
      keep(picture, "scene-" + name);
      const auto counts = countPixels(picture);
      EXPECT_GT(counts.drawn, 100) << name;
      if (mode == ColorMode::fullColor) {
        EXPECT_GT(counts.red, counts.drawn / 2) << name;
      } else {
        // Not one red pixel is tolerated: a single point or face left in its file colour fails the
        // object mode.
        EXPECT_EQ(counts.red, 0) << name;
        EXPECT_GT(counts.grey, counts.drawn / 2) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vf

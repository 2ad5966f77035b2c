// Drawing 3MF thumbnails: the two styles, the render fallback and its camera, request sizes,
// failures and requests on pool threads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "core/threemf/threemf_scene_builder.h"
#include "core/viewer/model_colors.h"
#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/serial_queue.h"
#include "platform/image/bitmap_context.h"
#include "platform/scene/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace vf {
namespace {

using namespace threemf::testing;
using Style = PackageThumbnailStyle;

constexpr RGBA kRed{255, 0, 0};
constexpr RGBA kBlue{0, 0, 255};
// The channels are the background fractions times 255, rounded: 0.75 gives 191.25 and so 191. For
// the cream below, 0.9 gives 229.5 and so 230, and 0.88 gives 224.4 and so 224.
constexpr RGBA kGrey{191, 191, 191};   // 0.75
constexpr RGBA kCream{230, 230, 224};  // (0.9, 0.9, 0.88)

// 100 × 50, blue in its outer 25 columns on each side, red between.
const std::string kBanded = bandedPngBytes(100, 50, 25, kBlue, kRed);

::testing::AssertionResult pixelIs(const image::BitmapContext& canvas, int x, int y,
                                   RGBA expected) {
  const std::uint8_t* p = canvas.image().pixel(x, y);
  // Scaling and colour conversion may round differently, so a channel may be off by up to 2. The
  // parameters are ints, which lets the difference go below zero before abs.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  if (near(p[0], expected.r) && near(p[1], expected.g) && near(p[2], expected.b) &&
      near(p[3], expected.a)) {
    return ::testing::AssertionSuccess();
  }
  // The channels are cast to int because a uint8_t would be streamed as a character.
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1]) << ", "
         << int(p[2]) << ", " << int(p[3]);
}

// Runs the reply of a request for a size × size canvas (points) at `scale`.
struct Drawn {
  // Keeps the block's return value next to the canvas, so a test can check that a failed request
  // reported false and also left the pixels alone.
  bool answered = false;
  image::BitmapContext canvas{0, 0};
};

// The reply gives its size in points, while the canvas is made in pixels. A size of 128 at scale 2
// must give a context size of 128 × 128 and is drawn on 256 × 256 pixels.
Drawn draw(const Url& file, double size, double scale = 1) {
  const quicklook::ThumbnailRequest request{file, {size, size}, scale};
  const auto reply = PackageThumbnailExtractor().thumbnailReply(request);
  EXPECT_TRUE(reply.has_value());
  EXPECT_EQ(reply->contextSize, (Size{size, size}));
  const int pixels = static_cast<int>(size * scale);
  Drawn drawn{false, image::BitmapContext(pixels, pixels)};
  drawn.answered = reply->drawingBlock(drawn.canvas);
  return drawn;
}

TEST(PackageThumbnailGeometryTest, PictureRectangles) {
  struct Case {
    Size image, canvas;
    Style style;
    Rect expected;
  };
  // Fitted takes the smaller of the two ratios and filled the larger, then the picture is centred.
  // For 100 × 50 on 256 × 256 the ratios are 2.56 and 5.12: fitted gives 256 × 128 with y = (256 -
  // 128) / 2 = 64, filled gives 512 × 256 with x = (256 - 512) / 2 = -128.
  const Case cases[] = {
      {{100, 50}, {256, 256}, Style::fitted, {0, 64, 256, 128}},
      {{100, 50}, {256, 256}, Style::filled, {-128, 0, 512, 256}},  // overflow cut evenly
      {{50, 100}, {256, 256}, Style::filled, {0, -128, 256, 512}},
      {{256, 256}, {128, 64}, Style::fitted, {32, 0, 64, 64}},
      {{0, 50}, {256, 256}, Style::filled, {0, 0, 256, 256}},  // degenerate: the whole canvas
      {{100, 50}, {0, 256}, Style::fitted, {0, 0, 0, 256}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackageThumbnailExtractor::pictureRect(c.image, c.canvas, c.style), c.expected);
  }
  EXPECT_EQ(PackageThumbnailExtractor::backgroundColor(Style::fitted), Color::grey(0.75));
  EXPECT_EQ(PackageThumbnailExtractor::backgroundColor(Style::filled), Color::rgb(0.9, 0.9, 0.88));
}

TEST(PackageThumbnailGeometryTest, CameraOverTheBox) {
  struct Case {
    scene::Vec3 min, max;
    scene::Vec3 position;
    double scale, far;
  };
  // The expected values follow from the span and the top of the box: the height is top + span and
  // the scale 0.55 × span. In the first row that is 30 + 200 = 230 and 0.55 × 200 = 110.
  const Case cases[] = {
      // span 200, top 30
      {{0, 0, 0}, {200, 100, 30}, {100, 50, 230}, 110, 660},
      // wholly below z = 0: top raised to 0, seen from height span
      {{0, 0, -5}, {4, 2, -1}, {2, 1, 4}, 2.2, 12},
      // a span of 1 or less counts as 1
      {{-0.25f, 0, 0}, {0.25f, 0.2f, 0.5f}, {0, 0.1f, 1.5f}, 0.55, 4},
  };
  for (const Case& c : cases) {
    scene::BoundingBox box;
    box.include(c.min);
    box.include(c.max);
    const TopDownCamera camera = PackageThumbnailExtractor::topDownCamera(box);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(camera.position[axis], c.position[axis]);
    }
    // The target shares x and y with the position and lies at z = 0, so the camera looks straight
    // down even where the box lies below that plane.
    EXPECT_EQ(camera.target, scene::Vec3(c.position.x, c.position.y, 0));
    EXPECT_NEAR(camera.orthographicScale, c.scale, 1e-6);
    EXPECT_DOUBLE_EQ(camera.zNear, 0.1);
    EXPECT_NEAR(camera.zFar, c.far, 1e-5);
  }
}

// Counts before and after the preparation let a test tell added lights from those the scene had
// already.
int lightCount(scene::Scene& scene) {
  int count = 0;
  scene.rootNode()->enumerateChildNodes([&count](scene::Node& node, bool&) {
    if (node.light()) ++count;
  });
  return count;
}

TEST(PackageThumbnailRenderTest, LightsAreNotAddedTwice) {
  TempFolder folder;
  const Url file = folder.write("cube.3mf", cubePackage().bytes());
  const SceneLoadResult loaded =
      ThreeMFSceneBuilder::loadSceneNow(file, ColorMode::objectColor, modelColors(file));
  // The loaded scene must bring its three lights itself. Otherwise the same count after the
  // preparation could come from lights added there, and the test would prove nothing.
  ASSERT_EQ(lightCount(*loaded.scene), 3);
  const auto camera = PackageThumbnailExtractor::prepareSceneForSnapshot(*loaded.scene);
  EXPECT_EQ(lightCount(*loaded.scene), 3);
  // The returned camera node must already hang in the scene, directly under the root.
  EXPECT_EQ(camera->parent(), loaded.scene->rootNode());
  ASSERT_NE(camera->camera(), nullptr);
  EXPECT_TRUE(camera->camera()->usesOrthographicProjection);

  // A scene without lights gets the default ones.
  auto bare = scene::Scene::make();
  PackageThumbnailExtractor::prepareSceneForSnapshot(*bare);
  // The same number as in a loaded scene, this time added by the preparation.
  EXPECT_EQ(lightCount(*bare), 3);
}

// The picture is 100 × 50, so fitting it to 256 pixels leaves grey bars of 64 rows above and
// below.
TEST(PackageThumbnailDrawingTest, MetadataPictureFittedOnGrey) {
  TempFolder folder;
  const Url file = folder.write(
      "plate.3mf",
      cubePackage({{threemf::kCoverThumbnailMiddleRelationshipType, "/Metadata/plate_1.png"}})
          .part("Metadata/plate_1.png", kBanded)
          .bytes());
  const Drawn drawn = draw(file, 256);
  ASSERT_TRUE(drawn.answered);
  EXPECT_TRUE(pixelIs(drawn.canvas, 0, 0, kGrey));
  EXPECT_TRUE(pixelIs(drawn.canvas, 128, 40, kGrey));  // above the picture (64 to 192)
  EXPECT_TRUE(pixelIs(drawn.canvas, 128, 128, kRed));
  // The blue band of 25 source columns becomes 25 × 2.56 = 64 pixels wide, so x = 10 lies well
  // inside it. A picture cut at the sides would show red here.
  EXPECT_TRUE(pixelIs(drawn.canvas, 10, 128, kBlue));  // the whole width shows
}

TEST(PackageThumbnailDrawingTest, OtherPicturesFillTheCanvas) {
  TempFolder folder;
  const Url file = folder.write(
      "cover.3mf", cubePackage({{threemf::kThumbnailRelationshipType, "/Thumbnails/thumbnail.png"}})
                       .part("Thumbnails/thumbnail.png", kBanded)
                       .bytes());
  const Drawn drawn = draw(file, 256);
  ASSERT_TRUE(drawn.answered);
  // Scaled to the full height, the picture's outer quarters fall off both sides evenly.
  for (const auto& [x, y] : {std::pair{3, 3}, {128, 128}, {252, 128}, {128, 252}}) {
    // At scale 5.12 each blue band is 25 × 5.12 = 128 pixels wide, exactly what falls off on its
    // side. The sample points keep a few pixels away from the edges, where smoothing could mix in
    // some blue.
    EXPECT_TRUE(pixelIs(drawn.canvas, x, y, kRed));
  }
}

TEST(PackageThumbnailDrawingTest, ScaleIsAppliedOnce) {
  TempFolder folder;
  const Url file = folder.write("cube.3mf", cubePackage().bytes());
  struct Case {
    Size canvas;
    double scale;
    int width, height;
  };
  // Pixels are points times scale, for width and height separately. An empty canvas still gives
  // one pixel each way, so the render does not get a size of zero.
  const Case cases[] = {
      {{128, 128}, 2, 256, 256},
      {{64, 32}, 1, 64, 32},
      {{0, 0}, 3, 1, 1},
  };
  for (const Case& c : cases) {
    const auto picture = PackageThumbnailExtractor::thumbnailPicture(file, c.canvas, c.scale);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.width, c.width);
    EXPECT_EQ(picture->image.height, c.height);
    EXPECT_EQ(picture->style, Style::fitted);
  }
  // A 128-point request at scale 2 fills all 256 × 256 pixels of its canvas.
  const Drawn drawn = draw(file, 128, 2);
  ASSERT_TRUE(drawn.answered);
  // The far corners show that the drawing covers the whole canvas. If the scale were left out,
  // only 128 × 128 pixels would be painted and at least one of these corners would stay
  // transparent.
  EXPECT_TRUE(pixelIs(drawn.canvas, 255, 255, kGrey));
  EXPECT_TRUE(pixelIs(drawn.canvas, 0, 255, kGrey));
}

TEST(PackageThumbnailDrawingTest, PackageWithoutPictureShowsTheModel) {
  TempFolder folder;
  const Url file = folder.write("cube.3mf", cubePackage().bytes());
  const Drawn drawn = draw(file, 128);
  ASSERT_TRUE(drawn.answered);
  EXPECT_TRUE(pixelIs(drawn.canvas, 1, 1, kGrey));
  // Only a difference from the background is asked for, so the test does not depend on the shading
  // of the model.
  EXPECT_FALSE(pixelIs(drawn.canvas, 64, 64, kGrey));  // the cube, seen from above

  // The provider's own render: canvas × scale pixels, transparent around the model.
  const auto rendered = PackageThumbnailExtractor().renderedThumbnailImage(file, {50, 40}, 2);
  ASSERT_TRUE(rendered.has_value());
  EXPECT_EQ(rendered->width, 100);
  EXPECT_EQ(rendered->height, 80);
  // Index 3 is alpha. The corner must be clear and the centre opaque, which shows that the grey
  // seen above is added when drawing and is not part of the render.
  EXPECT_EQ(rendered->pixel(0, 0)[3], 0);
  EXPECT_EQ(rendered->pixel(50, 40)[3], 255);
}

TEST(PackageThumbnailDrawingTest, UndecodablePictureFallsBackToTheRenderInItsStyle) {
  TempFolder folder;
  // The length is given because the text contains zero bytes; without it the string would end
  // after "RIFF\x04". Twelve bytes are just enough to pass for WebP, with no picture behind them.
  const std::string fakeWebP("RIFF\x04\0\0\0WEBP", 12);
  const std::string fakePNG = "\x89PNG\r\n\x1a\n but nothing after";
  // A real PNG whose header claims 100000 × 100000 pixels: over the decoder's limits.
  std::string hugePNG = pngBytes(1, 1, kRed);
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width is at 16 and the height at 20. Both are big-endian: 0x000186A0 is 100000.
  for (const std::size_t at : {std::size_t{16}, std::size_t{20}}) {
    hugePNG.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));
  }
  // The checksum covers the chunk's type and its 13 data bytes, 17 in all from offset 12. It has
  // to match the changed header, or the decoder could refuse the file for a bad checksum before it
  // looks at the size.
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(hugePNG.data() + 12), 17));
  // The checksum follows the data at 16 + 13 = 29, highest byte first, hence the shifts of 24, 16,
  // 8 and 0.
  for (int i = 0; i < 4; ++i) {
    hugePNG[static_cast<std::size_t>(29 + i)] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  }
  struct Case {
    std::string target, bytes;
    RGBA background;
  };
  // The relationship type is the same in these rows, so the background depends on the part name
  // alone: grey for the Metadata folder, cream elsewhere.
  const Case cases[] = {
      {"/Metadata/plate_1.png", fakePNG, kGrey},
      {"/Thumbnails/thumbnail.webp", fakeWebP, kCream},
      {"/Thumbnails/huge.png", hugePNG, kCream},
  };
  for (const Case& c : cases) {
    const Url file =
        folder.write("broken.3mf", cubePackage({{threemf::kThumbnailRelationshipType, c.target}})
                                       .part(c.target, c.bytes)
                                       .bytes());
    const Drawn drawn = draw(file, 128);
    ASSERT_TRUE(drawn.answered) << c.target;
    // The corner shows which style was kept, and the centre that the model was rendered in place
    // of the picture.
    EXPECT_TRUE(pixelIs(drawn.canvas, 1, 1, c.background)) << c.target;
    EXPECT_FALSE(pixelIs(drawn.canvas, 64, 64, c.background)) << c.target;
  }
}

TEST(PackageThumbnailDrawingTest, EmbeddedPictureIsReturnedUnchanged) {
  TempFolder folder;
  const Url file =
      folder.write("plate.3mf", cubePackage().part("Metadata/plate_1.png", kBanded).bytes());
  const auto picture = PackageThumbnailExtractor().renderedThumbnailImage(file, {256, 256}, 2);
  ASSERT_TRUE(picture.has_value());
  // The picture keeps its own 100 × 50 pixels although 256 × 256 points at scale 2 were asked for.
  // Size and scale matter only when the model is rendered.
  EXPECT_EQ(picture->width, 100);
  EXPECT_EQ(picture->height, 50);
}

TEST(PackageThumbnailDrawingTest, FailuresDrawNothing) {
  TempFolder folder;
  PackageWriter noModel = cubePackage();
  noModel.remove("3D/3dmodel.model");
  // The cases fail at different stages: reading the archive, opening the file, and finding
  // something to show in a readable package.
  const std::pair<const char*, Url> cases[] = {
      {"not a ZIP archive", folder.write("text.3mf", "not a zip archive")},
      {"a missing file", Url::fromLocalPath(folder.path() / "missing.3mf")},
      {"no picture and no model", folder.write("empty.3mf", noModel.bytes())},
  };
  for (const auto& [what, file] : cases) {
    const Drawn drawn = draw(file, 64);
    EXPECT_FALSE(drawn.answered) << what;
    // A failed request must not even paint the background, so the new canvas stays transparent.
    EXPECT_EQ(drawn.canvas.image().pixel(0, 0)[3], 0) << what;
    // The same failures are reported in two ways: the drawing block returns false, while this call
    // throws. An exception must therefore not leave the block.
    EXPECT_ANY_THROW(PackageThumbnailExtractor().renderedThumbnailImage(file, {64, 64}, 1)) << what;
  }
}

TEST(PackageThumbnailDrawingTest, RequestOnItsOwnQueueCompletesWhileThePoolIsBusy) {
  // Every pool thread is held until the request is done. A request that handed its load to
  // the pool and waited for it would never finish; this one loads on its own queue's thread.
  TempFolder folder;
  const Url file = folder.write("cube.3mf", cubePackage().bytes());
  // The mutex guards both fields, and one condition variable serves both directions: workers
  // announce that they are held, and the test announces that the gate is open.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool open = false;
  };
  // Shared ownership keeps the gate alive for workers that wake up after the test body has
  // returned; each task holds its own copy of the pointer.
  auto gate = std::make_shared<Gate>();
  const int workers = concurrency::poolConcurrency();
  for (int i = 0; i < workers; ++i) {
    concurrency::runInBackground([gate] {
      std::unique_lock lock(gate->mutex);
      ++gate->held;
      gate->changed.notify_all();
      // The limit only keeps a broken build from hanging the suite.
      gate->changed.wait_for(lock, std::chrono::minutes(2), [&] { return gate->open; });
    });
  }
  {
    std::unique_lock lock(gate->mutex);
    // With 8 workers this goes on as soon as 7 are held, or after 30 seconds at the latest.
    gate->changed.wait_for(lock, std::chrono::seconds(30),
                           [&] { return gate->held >= workers - 1; });
  }

  concurrency::SerialQueue thumbnails("thumbnails");
  // The file is captured by value and the canvas is made inside the task, so the request shares no
  // local variable with the test's thread.
  auto request = thumbnails.submit([file] {
    image::BitmapContext canvas(32, 32);
    return PackageThumbnailExtractor::drawPackageThumbnail(canvas, {file, {32, 32}, 1});
  });
  // The result has to be taken before the gate opens. Opening it earlier would free the pool, and
  // a load that depended on the pool would then finish unnoticed.
  const bool drew = request.get();
  {
    // The flag is set under the mutex so that a worker cannot miss it between testing the
    // condition and going to sleep.
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->changed.notify_all();
  EXPECT_TRUE(drew);
}

}  // namespace
}  // namespace vf

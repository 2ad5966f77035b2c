/*
 * Draws rectangles and pictures onto small canvases and reads single pixels back. Coordinates
 * start at the top left with y pointing down, and the canvas stores premultiplied colour. Many
 * tests start from an opaque grey canvas, so a pixel that still equals the grey bytes was left
 * untouched. Opaque, pixel-aligned results are compared exactly, while blended or averaged ones
 * may differ by one step of rounding.
 */
#include "platform/image/bitmap_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/image/test_images.h"

namespace vf::image {
namespace {

using testing::pixelAt;
using testing::Rgba;
using testing::solidImage;

constexpr Color kThumbnailGrey = Color::rgb(0.92, 0.93, 0.95);
constexpr Rgba kGreyBytes = {235, 237, 242, 255};

// A half-covered channel is 127.5, which may round either way, so one step of difference is
// accepted by default.
void expectNear(Rgba actual, Rgba expected, int tolerance = 1) {
  for (std::size_t c = 0; c < 4; ++c)
    EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

BitmapContext greyCanvas(int width, int height) {
  BitmapContext context(width, height);
  context.fillRect({0, 0, static_cast<double>(width), static_cast<double>(height)}, kThumbnailGrey);
  return context;
}

TEST(BitmapContext, StartsTransparentAndPremultiplied) {
  BitmapContext context(3, 2);
  EXPECT_EQ(context.width(), 3);
  EXPECT_EQ(context.height(), 2);
  EXPECT_TRUE(context.image().premultiplied);
  EXPECT_EQ(pixelAt(context.image(), 2, 1), (Rgba{0, 0, 0, 0}));
  // A negative size gives an empty image instead of failing.
  EXPECT_TRUE(BitmapContext(-4, 5).image().empty());
}

TEST(BitmapContext, ThumbnailBackgroundFillsTheCorners) {
  const auto context = greyCanvas(256, 256);
  // The first element names the pair type, which lets the ones after it use bare braces.
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {128, 128}}) {
    EXPECT_EQ(pixelAt(context.image(), x, y), kGreyBytes) << x << "," << y;
  }
}

TEST(BitmapContext, FillBlendsAlphaAndCoversEdgesPartly) {
  BitmapContext context(4, 1);
  // The opaque base keeps alpha at 255, so the partial fills that follow change only the colour
  // channels.
  context.fillRect({0, 0, 4, 1}, Color::rgb(0, 0, 0));
  context.fillRect({0, 0, 1, 1}, Color::rgb(1, 1, 1, 0.5));   // half white over black
  // The rectangle spans x from 1.5 to 2.5. Each of the two pixels is half covered, so red becomes
  // 0.5 * 255, about 128, instead of the edge snapping to one pixel.
  context.fillRect({1.5, 0, 1, 1}, Color::rgb(1, 0, 0));      // half of pixels 1 and 2
  context.fillRect({3, -10, 100, 100}, Color::rgb(0, 0, 1));  // past the canvas
  expectNear(pixelAt(context.image(), 0, 0), {128, 128, 128, 255});
  expectNear(pixelAt(context.image(), 1, 0), {128, 0, 0, 255});
  expectNear(pixelAt(context.image(), 2, 0), {128, 0, 0, 255});
  EXPECT_EQ(pixelAt(context.image(), 3, 0), (Rgba{0, 0, 255, 255}));
}

TEST(BitmapContext, TransparentPictureLeavesTheGrey) {
  auto context = greyCanvas(16, 16);
  // The picture has red bytes with alpha 0. Exact equality shows that no trace of this hidden
  // colour reaches the canvas.
  context.drawImage(solidImage(2, 2, {255, 0, 0, 0}), {0, 0, 16, 16});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(pixelAt(context.image(), x, y), kGreyBytes) << x << "," << y;
  }
}

TEST(BitmapContext, WidePictureLeavesGreyBandsAboveAndBelow) {
  // A 200 × 100 picture fitted into 256 × 256 lands in (0, 64, 256, 128).
  auto context = greyCanvas(256, 256);
  // The scale is 256 / 200 = 1.28, so 100 rows become 128 and (256 - 128) / 2 = 64 rows stay grey
  // on each side. Rows 63 and 64, and 191 and 192, must differ sharply, with no blended row
  // between them.
  context.drawImage(solidImage(200, 100, {200, 30, 30, 255}), {0, 64, 256, 128});
  for (int x : {0, 100, 255}) {
    EXPECT_EQ(pixelAt(context.image(), x, 0), kGreyBytes);
    EXPECT_EQ(pixelAt(context.image(), x, 63), kGreyBytes);
    EXPECT_EQ(pixelAt(context.image(), x, 64), (Rgba{200, 30, 30, 255}));
    EXPECT_EQ(pixelAt(context.image(), x, 191), (Rgba{200, 30, 30, 255}));
    EXPECT_EQ(pixelAt(context.image(), x, 192), kGreyBytes);
    EXPECT_EQ(pixelAt(context.image(), x, 255), kGreyBytes);
  }
}

TEST(BitmapContext, PictureIsUprightAndClippedToTheCanvas) {
  // 20 × 20 quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
  Image quadrants = solidImage(20, 20, {255, 0, 0, 255});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const Rgba color = y < 10 ? (x < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                                : (x < 10 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
      std::copy(color.begin(), color.end(), quadrants.pixel(x, y));
    }
  }
  struct Case {
    Rect rect;
    // Enlarging blends colours near the quadrant borders, which both rectangles put at canvas
    // coordinate 50, so the points stay close to the corners.
    std::pair<int, int> red, green, blue, white;  // canvas points inside each quadrant
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, {10, 10}, {90, 10}, {10, 90}, {90, 90}},
      // Twice the canvas, centred: only the middle shows, each quadrant still in its corner.
      {{-50, -50, 200, 200}, {5, 5}, {95, 5}, {5, 95}, {95, 95}},
  };
  for (const auto& c : cases) {
    BitmapContext context(100, 100);
    // In the second case one picture pixel covers 10 canvas units, so the canvas shows picture
    // pixels 5 to 14 in each direction. Squeezing the whole picture into the canvas would pass
    // these checks too, as the quadrants look alike.
    context.drawImage(quadrants, c.rect);
    const auto& image = context.image();
    EXPECT_EQ(pixelAt(image, c.red.first, c.red.second), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, c.green.first, c.green.second), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(image, c.blue.first, c.blue.second), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, c.white.first, c.white.second), (Rgba{255, 255, 255, 255}));
  }
}

TEST(BitmapContext, ShrinkingAveragesAreasAndEnlargingInterpolates) {
  // 8 × 8 checkerboard of black and white → one pixel: the mean, not a sample.
  Image checker = solidImage(8, 8, {0, 0, 0, 255});
  for (int y = 0; y < 8; ++y) {
    // Odd rows start one pixel further right, which makes the pattern alternate. Three bytes are
    // filled because alpha is already 255. Half of the 64 pixels are white, so the mean is 127.5,
    // while a single sample would give 0 or 255.
    for (int x = (y % 2); x < 8; x += 2)
      std::fill_n(checker.pixel(x, y), 3, 255);
  }
  BitmapContext small(1, 1);
  small.drawImage(checker, {0, 0, 1, 1});
  expectNear(pixelAt(small.image(), 0, 0), {128, 128, 128, 255});

  // Black | white enlarged to 4 pixels: the outer pixels hold the ends, the inner ones ramp.
  Image pair = solidImage(2, 1, {0, 0, 0, 255});
  std::fill_n(pair.pixel(1, 0), 3, 255);
  BitmapContext wide(4, 1);
  wide.drawImage(pair, {0, 0, 4, 1});
  // The output centres fall at 0.25, 0.75, 1.25 and 1.75 in picture units, and the two picture
  // pixels have their centres at 0.5 and 1.5. The inner values are 0.25 * 255 = 64 and 0.75 * 255
  // = 191; the outer ones lie beyond the centres and take the end colours.
  const int expected[] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x)
    expectNear(pixelAt(wide.image(), x, 0),
               {static_cast<std::uint8_t>(expected[x]), static_cast<std::uint8_t>(expected[x]),
                static_cast<std::uint8_t>(expected[x]), 255});

  // Same size at an integral offset: an exact copy.
  const auto gradient = testing::gradientImage(5, 3);
  BitmapContext copy(7, 5);
  copy.drawImage(gradient, {2, 2, 5, 3});
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(pixelAt(copy.image(), x + 2, y + 2), pixelAt(gradient, x, y));
  }
}

TEST(BitmapContext, AlphaIsAveragedPremultipliedAndBlendedSourceOver) {
  // A transparent black pixel beside opaque white, shrunk to one: half-transparent white (the
  // transparent pixel's colour does not darken it).
  Image pair = solidImage(2, 1, {0, 0, 0, 0});
  std::fill_n(pair.pixel(1, 0), 4, 255);
  BitmapContext shrunk(1, 1);
  // Premultiplied averaging gives (0 + 255) / 2, about 128, in each channel. Averaging the
  // straight colours first and multiplying by alpha afterwards would give about 64.
  shrunk.drawImage(pair, {0, 0, 1, 1});
  expectNear(pixelAt(shrunk.image(), 0, 0), {128, 128, 128, 128});  // premultiplied

  // Straight and premultiplied forms of half-transparent red look the same over white.
  Image straight = solidImage(1, 1, {255, 0, 0, 128});
  Image premultiplied = solidImage(1, 1, {128, 0, 0, 128});
  // The flag tells how the bytes are to be read. Without it the red of 128 would be multiplied by
  // alpha once more and come out too dark.
  premultiplied.premultiplied = true;
  for (const Image* picture : {&straight, &premultiplied}) {
    BitmapContext context(1, 1);
    context.fillRect({0, 0, 1, 1}, Color::rgb(1, 1, 1));
    context.drawImage(*picture, {0, 0, 1, 1});
    // Alpha 128 leaves 127 / 255 of the white, so green and blue are 127 and red is 128 + 127 =
    // 255.
    expectNear(pixelAt(context.image(), 0, 0), {255, 127, 127, 255});
  }
}

TEST(BitmapContext, DegenerateInputsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Image malformed = solidImage(4, 4, {255, 0, 0, 255});
  // A 4 × 4 image needs 64 bytes. The cut has to come before the table below, which stores its own
  // copy of the image.
  malformed.pixels.resize(10);  // shorter than its size says
  const std::pair<Image, Rect> cases[] = {
      {solidImage(2, 2, {255, 0, 0, 255}), {nan, 0, 4, 4}},
      {solidImage(2, 2, {255, 0, 0, 255}), {0, 0, inf, 4}},
      {solidImage(2, 2, {255, 0, 0, 255}), {0, 0, 0, 4}},
      {solidImage(2, 2, {255, 0, 0, 255}), {0, 0, -4, 4}},
      {solidImage(2, 2, {255, 0, 0, 255}), {1e300, 1e300, 4, 4}},  // far outside
      {Image{}, {0, 0, 4, 4}},
      {malformed, {0, 0, 4, 4}},
  };
  for (const auto& [picture, rect] : cases) {
    // A fresh canvas for each case keeps one case's stray pixels from being blamed on the next.
    auto context = greyCanvas(4, 4);
    context.drawImage(picture, rect);
    if (!picture.empty() && picture.pixels.size() == 64)
      context.fillRect(rect, Color::rgb(0, 0, 0));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(pixelAt(context.image(), x, y), kGreyBytes);
    }
  }
}

TEST(BitmapContext, HugePictureIntoTinyRectangleStaysBounded) {
  // A rectangle far smaller than a pixel still averages the whole picture into its coverage.
  BitmapContext context(2, 2);
  // The rectangle covers 1e-12 of pixel (0, 0), so its alpha may round to 0 or at most reach 1.
  context.drawImage(solidImage(300, 200, {0, 0, 255, 255}), {0.5, 0.5, 1e-6, 1e-6});
  EXPECT_LE(pixelAt(context.image(), 0, 0)[3], 1);
  // One picture pixel is stretched over 2e9 units, far past the canvas on each side. Work that
  // grew with the rectangle instead of the canvas would not finish in reasonable time.
  context.drawImage(solidImage(1, 1, {0, 0, 255, 255}), {-1e9, -1e9, 2e9, 2e9});
  EXPECT_EQ(pixelAt(context.image(), 1, 1), (Rgba{0, 0, 255, 255}));
}

}  // namespace
}  // namespace vf::image

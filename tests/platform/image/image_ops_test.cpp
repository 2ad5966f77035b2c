#include "platform/image/image_ops.h"

#include <gtest/gtest.h>

#include "tests/platform/image/test_images.h"

namespace vf::image {
namespace {

using testing::pixelAt;
using testing::Rgba;
using testing::solidImage;

TEST(Premultiply, RoundsAndRoundTrips) {
  struct Case {
    Rgba straight;
    Rgba premultiplied;
  };
  const Case cases[] = {
      {{255, 128, 0, 128}, {128, 64, 0, 128}},
      {{255, 255, 255, 255}, {255, 255, 255, 255}},
      {{200, 100, 50, 0}, {0, 0, 0, 0}},  // colour under zero alpha is lost
      {{255, 1, 254, 1}, {1, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Image image = solidImage(1, 1, c.straight);
    premultiply(image);
    EXPECT_TRUE(image.premultiplied);
    EXPECT_EQ(pixelAt(image, 0, 0), c.premultiplied);
    premultiply(image);  // already premultiplied: unchanged
    EXPECT_EQ(pixelAt(image, 0, 0), c.premultiplied);
    unpremultiply(image);
    EXPECT_FALSE(image.premultiplied);
    if (c.straight[3] >= 128) {
      for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(pixelAt(image, 0, 0)[i], c.straight[i], 1);
    }
  }
  // Colour above alpha (not valid premultiplied data) saturates instead of wrapping.
  Image invalid = solidImage(1, 1, {200, 0, 0, 100});
  invalid.premultiplied = true;
  unpremultiply(invalid);
  EXPECT_EQ(pixelAt(invalid, 0, 0), (Rgba{255, 0, 0, 100}));
}

TEST(ResizeToFit, ScalesTheLongerSideToTheLimit) {
  struct Case {
    int width, height, maxSide;
    int expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {100, 50, 10, 10, 5},       {50, 100, 10, 5, 10},
      {3, 1000, 100, 1, 100},  // the short side keeps at least one pixel
      {64, 64, 64, 64, 64},    // fits already
      {10, 10, 0, 10, 10},     // no limit
      {1001, 999, 500, 500, 499},
  };
  for (const auto& c : cases) {
    const auto resized = resizeToFit(solidImage(c.width, c.height, {10, 20, 30, 40}), c.maxSide);
    EXPECT_EQ(resized.width, c.expectedWidth) << c.width << "x" << c.height << " → " << c.maxSide;
    EXPECT_EQ(resized.height, c.expectedHeight) << c.width << "x" << c.height << " → " << c.maxSide;
    EXPECT_EQ(resized.pixels.size(), static_cast<std::size_t>(resized.width * resized.height * 4));
    EXPECT_EQ(pixelAt(resized, resized.width - 1, resized.height - 1), (Rgba{10, 20, 30, 40}));
  }
}

TEST(ResizeToFit, AveragesAndKeepsTheAlphaRepresentation) {
  // Left half opaque red, right half transparent: shrunk to 2 × 1, each half stays itself.
  Image halves = solidImage(8, 4, {0, 0, 0, 0});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      *reinterpret_cast<Rgba*>(halves.pixel(x, y)) = {255, 0, 0, 255};
  }
  const auto straight = resizeToFit(halves, 2);
  EXPECT_FALSE(straight.premultiplied);
  EXPECT_EQ(pixelAt(straight, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(straight, 1, 0)[3], 0);

  // Shrunk to one pixel: half-transparent red, still pure red in straight form.
  const auto one = resizeToFit(halves, 1);
  EXPECT_EQ(pixelAt(one, 0, 0), (Rgba{255, 0, 0, 128}));

  premultiply(halves);
  const auto premultiplied = resizeToFit(halves, 1);
  EXPECT_TRUE(premultiplied.premultiplied);
  EXPECT_EQ(pixelAt(premultiplied, 0, 0), (Rgba{128, 0, 0, 128}));
}

}  // namespace
}  // namespace vf::image

/*
 * Checks how a thumbnail is fitted into its box, painted over a grey background and wrapped in a
 * reply. The drawing tests read single pixels back from a bitmap context. The reply tests use
 * small provider subclasses in place of a real renderer, to see what the base class passes to it
 * and what it does when the renderer returns nothing or throws.
 */
#include "core/viewer/thumbnail_provider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vf {
namespace {

// Appends four bytes per pixel, so a 4 by 2 picture holds 32 bytes.
image::Image solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   std::uint8_t a) {
  image::Image picture{width, height, false, {}};
  for (int i = 0; i < width * height; ++i)
    picture.pixels.insert(picture.pixels.end(), {r, g, b, a});
  return picture;
}

// The background grey (0.92, 0.93, 0.95) in 8 bits.
void expectBackground(const image::Image& canvas, int x, int y) {
  // Each channel is rounded to the nearest step: 0.92 * 255 = 234.6 gives 235, 0.93 * 255 = 237.15
  // gives 237 and 0.95 * 255 = 242.25 gives 242.
  const auto* p = canvas.pixel(x, y);
  EXPECT_EQ(p[0], 235) << x << "," << y;
  EXPECT_EQ(p[1], 237) << x << "," << y;
  EXPECT_EQ(p[2], 242) << x << "," << y;
  EXPECT_EQ(p[3], 255) << x << "," << y;
}

TEST(ThumbnailProviderTest, AspectFit) {
  const double nan = std::nan("");
  struct Case {
    Size image, box;
    Rect expected;
  };
  // The smaller ratio sets the scale: 200x100 in 256x256 takes 1.28, giving 256x128 with (256 -
  // 128) / 2 = 64 above. A zero, negative or NaN image side yields the whole box. So does an empty
  // box: plain scaling by 0 would give a 0x0 rectangle in the last row, not 0x256.
  const Case cases[] = {
      {{200, 100}, {256, 256}, {0, 64, 256, 128}}, {{100, 200}, {256, 256}, {64, 0, 128, 256}},
      {{50, 50}, {256, 128}, {64, 0, 128, 128}},   {{0, 100}, {256, 256}, {0, 0, 256, 256}},
      {{100, -1}, {256, 256}, {0, 0, 256, 256}},   {{nan, 100}, {256, 256}, {0, 0, 256, 256}},
      {{100, 100}, {0, 256}, {0, 0, 0, 256}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThumbnailProvider::aspectFitRect(c.image, c.box), c.expected)
        << c.image.width << "x" << c.image.height << " in " << c.box.width << "x" << c.box.height;
  }
}

TEST(ThumbnailProviderTest, DrawsGreyBehindAndBesideThePicture) {
  // A wide red picture leaves grey bands above and below; transparent pixels show grey.
  image::BitmapContext context(64, 64);
  // The 4x2 picture is scaled by 16 to 64x32 and covers rows 16 to 47, so rows 10 and 53 lie in
  // the bands and row 32 in the picture.
  EXPECT_TRUE(
      ThumbnailProvider::drawThumbnailImage(solid(4, 2, 255, 0, 0, 255), context, {64, 64}));
  expectBackground(context.image(), 0, 0);
  expectBackground(context.image(), 32, 10);
  expectBackground(context.image(), 32, 53);
  EXPECT_EQ(context.image().pixel(32, 32)[0], 255);
  EXPECT_EQ(context.image().pixel(32, 32)[1], 0);

  // A square picture fills the square canvas, so the grey at (4, 4) comes through the transparent
  // picture and not from a band.
  image::BitmapContext clear(8, 8);
  ThumbnailProvider::drawThumbnailImage(solid(2, 2, 0, 0, 0, 0), clear, {8, 8});
  expectBackground(clear.image(), 4, 4);
}

struct FixedProvider final : ThumbnailProvider {
  // The asked fields are mutable because the overridden method is const yet has to record its
  // arguments.
  mutable Size askedSize;
  mutable double askedScale = 0;
  bool answers = true;
  std::optional<image::Image> renderedThumbnailImage(const Url&, Size canvasSize,
                                                     double scale) const override {
    askedSize = canvasSize;
    askedScale = scale;
    if (!answers) return std::nullopt;
    return solid(10, 10, 0, 0, 255, 255);
  }
};

TEST(ThumbnailProviderTest, CommonReplyRendersFirstAndPaintsThePixelCanvas) {
  FixedProvider provider;
  const quicklook::ThumbnailRequest request{Url::fromLocalPath("/m/a.stl"), {128, 128}, 2};
  const auto reply = provider.thumbnailReply(request);
  ASSERT_TRUE(reply.has_value());
  // These values are set before any drawing block has run, which shows that rendering happens
  // while the reply is built. The size arrives unscaled, with the scale beside it.
  EXPECT_EQ(provider.askedSize, (Size{128, 128}));
  EXPECT_EQ(provider.askedScale, 2);
  EXPECT_EQ(reply->contextSize, (Size{128, 128}));

  // The canvas is in pixels: 128 * 2 = 256 on each side.
  image::BitmapContext context(256, 256);
  EXPECT_TRUE(reply->drawingBlock(context));
  EXPECT_EQ(context.image().pixel(255, 255)[2], 255);  // the picture fills the whole 256² canvas
  EXPECT_EQ(context.image().pixel(0, 0)[0], 0);
  EXPECT_TRUE(reply->drawingBlock(context));  // may be called again

  // A renderer without a picture leads to no reply at all, rather than to a reply that draws only
  // the background.
  provider.answers = false;
  EXPECT_FALSE(provider.thumbnailReply(request).has_value());
}

TEST(ThumbnailProviderTest, RendererErrorsPassThrough) {
  struct Failing final : ThumbnailProvider {
    std::optional<image::Image> renderedThumbnailImage(const Url&, Size, double) const override {
      throw std::runtime_error("boom");
    }
  };
  EXPECT_THROW(Failing().thumbnailReply({Url::fromLocalPath("/m/a.stl"), {64, 64}, 1}),
               std::runtime_error);
}

}  // namespace
}  // namespace vf

/*
 * Checks that encoded pictures come out of decodeImage as the expected straight-alpha RGBA pixels,
 * and that damaged, unknown or oversized input yields an empty result. Inputs are built in memory,
 * either by the encoders in test_images or from raw byte literals, so size, layout and damage are
 * chosen by the test. Lossless formats are compared exactly, lossy ones within a per-channel
 * tolerance. Before the result is dereferenced, ASSERT_TRUE stops the test if nothing was decoded.
 */
#include "platform/image/decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/platform/image/test_images.h"

namespace vf::image {
namespace {

using testing::asBytes;
using testing::pixelAt;
using testing::Rgba;

// The view carries its own length, so zero bytes inside the text are copied like the others.
// Binary headers depend on that: a literal with embedded zeros reaches this function whole when
// its std::string was built with an explicit length.
std::vector<std::byte> bytesOf(std::string_view text) {
  std::vector<std::byte> out;
  for (char c : text)
    out.push_back(static_cast<std::byte>(c));
  return out;
}

// Each channel within `tolerance` of the expected value (lossy formats).
void expectNear(Rgba actual, Rgba expected, int tolerance) {
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each wrong
  // channel with its index.
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(actual[static_cast<std::size_t>(c)], expected[static_cast<std::size_t>(c)],
                tolerance)
        << "channel " << c;
  }
}

// A RIFF container is told apart by the four bytes after its size field: with WEBP there it is a
// picture, with WAVE it is not. The other formats are matched from their first bytes, and the text
// after a signature plays no part.
TEST(ImageFormat, IsToldBySignatureOnly) {
  struct Case {
    std::string bytes;
    std::optional<ImageFormat> format;
  };
  const Case cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8) + "rest", ImageFormat::png},
      {"\xff\xd8\xff\xe0", ImageFormat::jpeg},
      {"GIF87a....", ImageFormat::gif},
      {"GIF89a....", ImageFormat::gif},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::webp},
      {std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},  // another RIFF kind
      {"RIFF\x10\0\0\0WEB", std::nullopt},                    // too short for the kind
      {"\x89PNG\r\n", std::nullopt},                          // signature cut short
      {"GIF90a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // Comparing optionals covers both outcomes in one line: an unknown signature has to give
    // nullopt, not some default format.
    EXPECT_EQ(imageFormat(asBytes(bytesOf(c.bytes))), c.format) << c.bytes;
  }
}

// The first two cases match no known signature. The others start like a real picture but hold no
// complete one, so they get past format detection and must fail in the format's own decoder.
TEST(DecodeImage, UnknownEmptyAndDamagedBytesDoNotDecode) {
  const std::string cases[] = {
      "",
      "not a picture",
      std::string("\x89PNG\r\n\x1a\n", 8),                // signature alone
      "\xff\xd8\xff",                                     // JPEG start alone
      "GIF89a\x01\0\x01\0",                               // screen descriptor cut short
      std::string("RIFF\x0c\0\0\0WEBPVP8 \0\0\0\0", 20),  // empty VP8 chunk
  };
  // The size is printed instead of the content because the cases are binary; it is enough to tell
  // which one failed.
  for (const auto& c : cases)
    EXPECT_FALSE(decodeImage(asBytes(bytesOf(c)))) << c.size();
}

TEST(DecodeLimits, AllowsBySideAndPixelCount) {
  // Both bounds are inclusive and apply together. 64 × 15 is 960 pixels and passes, 64 × 16
  // exceeds the 1000 pixels, and 65 × 1 fails on its side although it has only 65 pixels. A zero
  // side is refused too.
  const DecodeLimits small{64, 1000};
  struct Case {
    std::uint64_t width, height;
    bool allowed;
  };
  const Case cases[] = {
      {64, 15, true}, {64, 16, false},  // 1024 pixels
      {65, 1, false}, {1, 65, false},  {0, 10, false}, {10, 0, false}, {1, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(small.allows(c.width, c.height), c.allowed) << c.width << "x" << c.height;
  // 16384 × 4096 is exactly 67108864 pixels, so this pins the default pixel budget at its edge;
  // one more row must tip it over.
  EXPECT_TRUE(DecodeLimits{}.allows(16384, 4096));
  EXPECT_FALSE(DecodeLimits{}.allows(16384, 4097));  // over 64 Mpx
  // The same size has about 16.8 million pixels, far less than the defaults accept, so the
  // thumbnail limits must be the tighter ones.
  EXPECT_FALSE(DecodeLimits::thumbnail().allows(4096, 4097));
  // The product is 2 to the power 80, which wraps to 0 in 64 bits. A check that only multiplied
  // and compared would accept it.
  EXPECT_FALSE(DecodeLimits{}.allows(std::uint64_t{1} << 40, std::uint64_t{1} << 40));
}

// --- PNG ------------------------------------------------------------------------------------

TEST(DecodePNG, LayoutsDecodeToStraightRGBA) {
  using testing::PngLayout;
  // Samples are listed one per channel, row by row; a palette picture has one index per pixel
  // instead. The expected pixels use the same row order.
  struct Case {
    const char* name;
    int width, height;
    PngLayout layout;
    std::vector<std::uint16_t> samples;
    std::vector<Rgba> expected;  // row by row
  };
  // The layout starts with the PNG colour type (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
  // RGBA) and the bit depth. A palette's transparency comes from the separate alpha list, not from
  // the fourth channel of its entries: with the list {0}, entry 0 is transparent and entry 1,
  // which has no alpha of its own, must decode as 255.
  const Case cases[] = {
      {"rgba 8-bit",
       2,
       1,
       {6, 8},
       {255, 0, 0, 255, 0, 255, 0, 64},
       {{255, 0, 0, 255}, {0, 255, 0, 64}}},
      {"grey 8-bit", 2, 1, {0, 8}, {0, 200}, {{0, 0, 0, 255}, {200, 200, 200, 255}}},
      {"grey 1-bit",
       3,
       1,
       {0, 1},
       {1, 0, 1},
       {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"grey and alpha", 1, 1, {4, 8}, {90, 128}, {{90, 90, 90, 128}}},
      {"palette with transparency",
       3,
       1,
       {3, 8, false, {{10, 20, 30, 0}, {200, 100, 50, 0}}, {0}},
       {0, 1, 1},
       {{10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}}},
      {"palette 2-bit",
       4,
       1,
       {3, 2, false, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {250, 251, 252, 0}}, {}},
       {3, 2, 1, 0},
       {{250, 251, 252, 255}, {7, 8, 9, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}}},
      // No gamma information: 16-bit samples are sRGB-encoded like 8-bit ones, not linear.
      {"rgb 16-bit", 1, 1, {2, 16}, {0x8080, 0x0000, 0xffff}, {{128, 0, 255, 255}}},
      {"rgba 16-bit", 1, 1, {6, 16}, {0xffff, 0x4040, 0x0000, 0xffff}, {{255, 64, 0, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = testing::writePngLayout(c.width, c.height, c.layout, c.samples);
    const auto image = decodeImage(asBytes(file));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->premultiplied);
    // The sizes are asserted because the loop below derives its coordinates from the expected
    // size; with a smaller picture it would read outside the pixels.
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    // The running index is split into column and row: in a picture 3 wide, index 2 is (2, 0) and
    // index 3 would be (0, 1).
    for (int i = 0; i < c.width * c.height; ++i) {
      EXPECT_EQ(pixelAt(*image, i % c.width, i / c.width), c.expected[static_cast<std::size_t>(i)])
          << i;
    }
  }
}

TEST(DecodePNG, InterlacedRowsLandInPlace) {
  // 13 × 11 crosses every Adam7 pass boundary, including partial blocks.
  const auto gradient = testing::gradientImage(13, 11);
  // The writer takes 16-bit samples whatever the bit depth, so each channel byte is widened to one
  // sample. RGBA order already matches colour type 6.
  std::vector<std::uint16_t> samples(gradient.pixels.begin(), gradient.pixels.end());
  const auto file = testing::writePngLayout(13, 11, {6, 8, true}, samples);
  const auto image = decodeImage(asBytes(file));
  ASSERT_TRUE(image);
  // Whole buffers can be compared because 8-bit RGBA in PNG is lossless, so one misplaced row or
  // pixel shows up.
  EXPECT_EQ(image->pixels, gradient.pixels);
}

TEST(DecodePNG, TruncatedOrCorruptDataDoesNotDecode) {
  const auto gradient = testing::gradientImage(40, 40);
  std::vector<std::uint16_t> samples(gradient.pixels.begin(), gradient.pixels.end());
  const auto file = testing::writePngLayout(40, 40, {6, 8}, samples);
  // The intact file has to decode first; otherwise the two refusals below could come from a bad
  // input rather than from the damage.
  ASSERT_TRUE(decodeImage(asBytes(file)));

  auto truncated = file;
  truncated.resize(file.size() / 2);
  EXPECT_FALSE(decodeImage(asBytes(truncated)));

  auto corrupt = file;
  corrupt[file.size() / 2] ^= std::byte{0x5a};  // inside IDAT: the chunk CRC no longer matches
  EXPECT_FALSE(decodeImage(asBytes(corrupt)));
}

// --- JPEG -----------------------------------------------------------------------------------

TEST(DecodeJPEG, ColourModelsDecodeToOpaqueRGB) {
  using testing::JpegColor;
  struct Case {
    const char* name;
    JpegColor color;
    Rgba stored;  // R, G, B written (grey: R; CMYK: C, M, Y, K as stored)
    Rgba expected;
  };
  // For plain CMYK, 0 means no ink, so each channel is its inverse scaled by the inverse of black:
  // with K at 128, white paper gives 255 × 127 / 255 = 127. The Adobe case describes the same
  // magenta as the plain one with each value inverted, and both must give {255, 0, 255}.
  const Case cases[] = {
      {"rgb", JpegColor::rgb, {200, 40, 90, 0}, {200, 40, 90, 255}},
      {"grey", JpegColor::grey, {77, 0, 0, 0}, {77, 77, 77, 255}},
      // Adobe CMYK is stored inverted: 255 means no ink. No cyan, full magenta, no yellow/black.
      {"cmyk (Adobe, inverted)", JpegColor::cmykAdobe, {255, 0, 255, 255}, {255, 0, 255, 255}},
      {"cmyk (plain)", JpegColor::cmykPlain, {0, 255, 0, 0}, {255, 0, 255, 255}},
      {"cmyk half black", JpegColor::cmykPlain, {0, 0, 0, 128}, {127, 127, 127, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A single flat colour at quality 100 keeps the compression loss small, so a difference above
    // 3 points to a wrong colour conversion.
    const auto file = testing::encodeJPEG(testing::solidImage(16, 8, c.stored), {c.color, 100});
    const auto image = decodeImage(asBytes(file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    expectNear(pixelAt(*image, 5, 5), c.expected, 3);
  }
}

TEST(DecodeJPEG, ProgressiveFilesDecode) {
  const auto file = testing::encodeJPEG(testing::solidImage(24, 24, {10, 120, 240, 255}),
                                        {testing::JpegColor::rgb, 95, true});
  const auto image = decodeImage(asBytes(file));
  ASSERT_TRUE(image);
  expectNear(pixelAt(*image, 12, 12), {10, 120, 240, 255}, 4);
}

// A cut-off file would otherwise come out with its missing rows in flat grey; it counts as
// damaged, like a cut-off PNG.
TEST(DecodeJPEG, TruncatedFilesDoNotDecode) {
  const auto file = testing::encodeJPEG(testing::gradientImage(64, 64));
  ASSERT_TRUE(decodeImage(asBytes(file)));
  // The cuts go from mild to severe: leaving out the last two bytes removes just the end marker,
  // with all picture data still present, while three bytes hold little more than the start marker.
  for (std::size_t keep :
       {file.size() - 2, file.size() / 2, std::size_t{200}, std::size_t{20}, std::size_t{3}}) {
    std::vector<std::byte> truncated(file.begin(),
                                     file.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_FALSE(decodeImage(asBytes(truncated))) << keep << " of " << file.size() << " bytes";
  }
}

// The two counts bracket the bound: 200 scans must be accepted and 316 refused, without fixing the
// exact limit between them. 316 is the full length of the script encodeJPEG builds; the picture is
// grey because that script covers a single component.
TEST(DecodeJPEG, ScanCountIsBounded) {
  const auto picture = testing::solidImage(16, 16, {90, 90, 90, 255});
  using testing::JpegColor;
  const auto modest = testing::encodeJPEG(picture, {JpegColor::grey, 90, false, 200});
  EXPECT_TRUE(decodeImage(asBytes(modest)));
  const auto excessive = testing::encodeJPEG(picture, {JpegColor::grey, 90, false, 316});
  EXPECT_FALSE(decodeImage(asBytes(excessive)));
}

// --- GIF ------------------------------------------------------------------------------------

const std::vector<Rgba> kPalette = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};

TEST(DecodeGIF, FirstFrameOnItsScreenWithTransparency) {
  // A 4 × 3 screen; the 2 × 2 frame sits at (1, 1) with index 3 transparent. A second frame
  // covering everything in blue must not show.
  testing::GifFrame first{1, 1, 2, 2, false, {0, 3, 1, 2}, 3};
  // Twelve entries of index 2 fill the 4 × 3 screen with blue. Index -1 means the frame has no
  // transparent colour.
  testing::GifFrame second{0, 0, 4, 3, false, std::vector<std::uint8_t>(12, 2), -1};
  const auto file = testing::encodeGIF(4, 3, kPalette, {first, second});
  const auto image = decodeImage(asBytes(file));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 4);
  ASSERT_EQ(image->height, 3);
  EXPECT_EQ(pixelAt(*image, 0, 0), (Rgba{0, 0, 0, 0}));  // outside the frame
  // The first frame's indices 0, 3, 1, 2 run row by row from (1, 1): red and transparent on row 1,
  // green and blue on row 2.
  EXPECT_EQ(pixelAt(*image, 1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(*image, 2, 1), (Rgba{0, 0, 0, 0}));  // transparent index
  EXPECT_EQ(pixelAt(*image, 1, 2), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(*image, 2, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(*image, 3, 2), (Rgba{0, 0, 0, 0}));
}

TEST(DecodeGIF, InterlacedRowsLandInPlace) {
  testing::GifFrame frame{0, 0, 1, 11, true, {}, -1};
  // Indices are given in display order and the encoder reorders the rows. For 11 rows the file
  // holds 0, 8, 4, 2, 6, 10, then the odd ones. If the decoder kept file order, row 1 would show
  // row 8's blue instead of green.
  for (int y = 0; y < 11; ++y)
    frame.indices.push_back(static_cast<std::uint8_t>(y % 3));
  const auto image = decodeImage(asBytes(testing::encodeGIF(1, 11, kPalette, {frame})));
  ASSERT_TRUE(image);
  for (int y = 0; y < 11; ++y)
    EXPECT_EQ(pixelAt(*image, 0, y), kPalette[static_cast<std::size_t>(y % 3)]) << y;
}

TEST(DecodeGIF, FramePastTheScreenIsClippedAndTruncationFails) {
  // The frame covers columns 2 to 4 of a screen 3 wide, so only its first column is visible.
  testing::GifFrame frame{2, 0, 3, 2, false, {0, 1, 2, 0, 1, 2}, -1};
  const auto file = testing::encodeGIF(3, 2, kPalette, {frame});
  const auto image = decodeImage(asBytes(file));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  // Row 1 of the frame starts at its fourth index, which is 0. Advancing by the visible width of
  // one instead of the full three would pick index 1 and give green.
  EXPECT_EQ(pixelAt(*image, 2, 1), kPalette[0]);

  std::vector<std::byte> truncated(file.begin(), file.end() - 6);  // inside the pixel data
  EXPECT_FALSE(decodeImage(asBytes(truncated)));
}

// --- WebP -----------------------------------------------------------------------------------

TEST(DecodeWebP, LosslessKeepsEveryPixelAndLossyIsClose) {
  auto picture = testing::gradientImage(9, 7);
  picture.pixel(3, 3)[3] = 0;
  // Partial alpha shows whether colours stay straight: the red of 64 at x = 4 would drop to about
  // 25 if it were multiplied by 100 / 255.
  picture.pixel(4, 3)[3] = 100;
  const auto lossless = decodeImage(asBytes(testing::encodeWebP(picture, true)));
  ASSERT_TRUE(lossless);
  EXPECT_FALSE(lossless->premultiplied);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (x == 3 && y == 3) continue;  // colour under zero alpha is the encoder's to drop
      EXPECT_EQ(pixelAt(*lossless, x, y), pixelAt(picture, x, y)) << x << "," << y;
    }
  }
  // The skipped pixel still has to keep its alpha; only its colour is left open.
  EXPECT_EQ(pixelAt(*lossless, 3, 3)[3], 0);

  const auto lossy = decodeImage(
      asBytes(testing::encodeWebP(testing::solidImage(16, 16, {30, 160, 220, 255}), false)));
  ASSERT_TRUE(lossy);
  expectNear(pixelAt(*lossy, 8, 8), {30, 160, 220, 255}, 6);
}

TEST(DecodeWebP, AnimatedAndTruncatedFilesDoNotDecode) {
  // An extended header announcing an animation on a 2 × 2 canvas.
  const std::string animated("RIFF\x12\0\0\0WEBPVP8X\x0a\0\0\0\x02\0\0\0\x01\0\0\x01\0\0", 30);
  // The 30 bytes are the 12-byte RIFF header, the 8-byte chunk header and a 10-byte payload, with
  // no frame after them.
  EXPECT_FALSE(decodeImage(asBytes(bytesOf(animated))));

  const auto file = testing::encodeWebP(testing::gradientImage(32, 32), false);
  std::vector<std::byte> truncated(file.begin(),
                                   file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
  EXPECT_FALSE(decodeImage(asBytes(truncated)));
}

// --- limits, every format ---------------------------------------------------------------------

TEST(DecodeImage, PicturesOverTheLimitsDoNotDecode) {
  // Each oversized picture breaks just one limit: 50 × 50 has too many pixels with both sides
  // under 64, while 65 × 2 has only 130 pixels but one side too long.
  const DecodeLimits limits{64, 2000};
  const auto fits = testing::gradientImage(40, 40);     // 1600 pixels
  const auto tooMany = testing::gradientImage(50, 50);  // 2500 pixels
  const auto tooWide = testing::gradientImage(65, 2);
  auto pngOf = [](const Image& image) {
    std::vector<std::uint16_t> samples(image.pixels.begin(), image.pixels.end());
    return testing::writePngLayout(image.width, image.height, {6, 8}, samples);
  };
  // A GIF of the gradient would need more colours than the palette has, so the frame is filled
  // with index 1. Only the dimensions of the given picture matter here.
  auto gifOf = [](const Image& image) {
    testing::GifFrame frame{
        0,
        0,
        image.width,
        image.height,
        false,
        std::vector<std::uint8_t>(static_cast<std::size_t>(image.width * image.height), 1),
        -1};
    return testing::encodeGIF(image.width, image.height, kPalette, {frame});
  };
  auto jpegOf = [](const Image& image) { return testing::encodeJPEG(image); };
  auto webpOf = [](const Image& image) { return testing::encodeWebP(image, true); };
  // Each lambda has its own type; std::function gives them a common one so that they fit in one
  // table.
  struct Format {
    const char* name;
    std::function<std::vector<std::byte>(const Image&)> encode;
  };
  const Format formats[] = {{"png", pngOf}, {"gif", gifOf}, {"jpeg", jpegOf}, {"webp", webpOf}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    EXPECT_TRUE(decodeImage(asBytes(format.encode(fits)), limits));
    EXPECT_FALSE(decodeImage(asBytes(format.encode(tooMany)), limits));
    EXPECT_FALSE(decodeImage(asBytes(format.encode(tooWide)), limits));
    // This is the control: the same picture decodes without the small limits, so the refusal above
    // is due to them and not to the file.
    EXPECT_TRUE(decodeImage(asBytes(format.encode(tooMany))));  // the default limits allow it
  }
}

TEST(DecodeImage, HostileHeaderSizesAreRefusedBeforeAnyPixelMemory) {
  // Headers alone, declaring pictures far beyond any budget: refused from the header.
  for (auto [width, height] : {std::pair<std::uint32_t, std::uint32_t>{0x7fffffff, 0x7fffffff},
                               {16385, 1},
                               {16384, 16384}}) {
    EXPECT_FALSE(decodeImage(asBytes(testing::pngHeaderOnly(width, height))))
        << width << "x" << height;
  }
  // GIF screen of 65535 × 65535 with a 1 × 1 frame.
  std::string gif("GIF89a\xff\xff\xff\xff\x80\0\0", 13);
  gif += std::string(6, '\0');                           // two-colour global palette
  gif += std::string("\x2c\0\0\0\0\x01\0\x01\0\0", 10);  // image descriptor
  // The pixel data is complete for the 1 × 1 frame and the file trailer follows, so the declared
  // screen size is what stands in the way of decoding. The explicit lengths keep the zero bytes of
  // each piece.
  gif += std::string("\x02\x02\x44\x01\0\x3b", 6);
  EXPECT_FALSE(decodeImage(asBytes(bytesOf(gif))));
}

}  // namespace
}  // namespace vf::image

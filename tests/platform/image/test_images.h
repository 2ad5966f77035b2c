#pragma once
// Pictures and encoded files made on the spot for the image tests, written with the formats'
// own libraries so every decoder path is exercised on genuine files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/image/image.h"

namespace vf::image::testing {

using Rgba = std::array<std::uint8_t, 4>;

// A straight-alpha picture of one colour.
Image solidImage(int width, int height, Rgba color);

// A straight-alpha picture whose pixel (x, y) is (x * 16, y * 16, x + y, 255), each mod 256.
Image gradientImage(int width, int height);

Rgba pixelAt(const Image& image, int x, int y);

std::span<const std::byte> asBytes(const std::vector<std::byte>& bytes);

// PNG through libpng's full writing interface, for layouts the simplified writer cannot make.
// `samples` holds one value per channel per pixel, at the bit depth (16-bit values in full).
struct PngLayout {
  PngLayout(int colorType_ = 6, int bitDepth_ = 8, bool interlaced_ = false,
            std::vector<Rgba> palette_ = {}, std::vector<std::uint8_t> paletteAlpha_ = {})
      : colorType(colorType_),
        bitDepth(bitDepth_),
        interlaced(interlaced_),
        palette(std::move(palette_)),
        paletteAlpha(std::move(paletteAlpha_)) {}

  int colorType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  bool interlaced;
  std::vector<Rgba> palette;               // for colour type 3
  std::vector<std::uint8_t> paletteAlpha;  // tRNS entries for colour type 3
};
std::vector<std::byte> writePngLayout(int width, int height, const PngLayout& layout,
                                      const std::vector<std::uint16_t>& samples);

// The 8-byte signature and an IHDR chunk (valid CRC) declaring the size, and nothing else.
std::vector<std::byte> pngHeaderOnly(std::uint32_t width, std::uint32_t height);

enum class JpegColor { rgb, grey, cmykAdobe, cmykPlain };
struct JpegOptions {
  JpegOptions(JpegColor color_ = JpegColor::rgb, int quality_ = 95, bool progressive_ = false,
              int scans_ = 0)
      : color(color_), quality(quality_), progressive(progressive_), scans(scans_) {}

  JpegColor color;
  int quality;
  bool progressive;
  // When set, a progressive scan script of this many scans (up to 316, grey pictures only).
  int scans;
};
// For cmyk, each pixel's R, G, B, A bytes are written as the stored C, M, Y, K values.
std::vector<std::byte> encodeJPEG(const Image& image, const JpegOptions& options = {});

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> indices;  // width * height, row 0 first
  int transparentIndex = -1;
};
std::vector<std::byte> encodeGIF(int screenWidth, int screenHeight,
                                 const std::vector<Rgba>& palette,
                                 const std::vector<GifFrame>& frames);

std::vector<std::byte> encodeWebP(const Image& image, bool lossless);

}  // namespace vf::image::testing

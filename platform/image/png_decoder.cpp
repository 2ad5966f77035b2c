// PNG through libpng's simplified API, which keeps its setjmp/longjmp inside libpng: no jump
// ever crosses a C++ frame of ours.

#include <png.h>

#include "platform/image/detail/decoders.h"

namespace vf::image::detail {

std::optional<Image> decodePNG(std::span<const std::byte> bytes, const DecodeLimits& limits) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (!limits.allows(png.width, png.height)) {
    png_image_free(&png);
    return std::nullopt;
  }
  // libpng resets the flags while reading the header, so this goes after it: a 16-bit file
  // without gamma information is sRGB-encoded like every other picture, not linear light.
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png.format = PNG_FORMAT_RGBA;

  Image image = blankImage(static_cast<int>(png.width), static_cast<int>(png.height));
  const auto stride = static_cast<png_int_32>(image.rowBytes());
  // On failure libpng releases its state itself; on success too, but freeing twice is safe.
  const bool finished =
      png_image_finish_read(&png, nullptr, image.pixels.data(), stride, nullptr) != 0;
  png_image_free(&png);
  if (!finished) return std::nullopt;
  return image;
}

}  // namespace vf::image::detail

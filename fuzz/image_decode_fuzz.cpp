// Arbitrary bytes through the picture decoders. A decoded picture must be within the limits and
// survive a PNG round trip unchanged, drawing and downscaling included.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/image/bitmap_context.h"
#include "platform/image/decoder.h"
#include "platform/image/image_ops.h"
#include "platform/image/png_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::image;
  const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
  // Small limits keep each input quick; the checks before allocation are the same.
  const DecodeLimits limits{2048, std::uint64_t{1} << 20};
  const auto image = decodeImage(bytes, limits);
  if (!image) return 0;

  const auto expected =
      static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4;
  if (!limits.allows(static_cast<std::uint64_t>(image->width),
                     static_cast<std::uint64_t>(image->height)) ||
      image->pixels.size() != expected || image->premultiplied) {
    std::abort();
  }

  const auto png = encodePNG(*image);
  const auto again = decodeImage(png, limits);
  if (!again || again->width != image->width || again->height != image->height ||
      again->pixels != image->pixels) {
    std::abort();
  }

  BitmapContext context(24, 24);
  context.fillRect({0, 0, 24, 24}, vf::Color::rgb(0.92, 0.93, 0.95));
  context.drawImage(*image, {-3.5, 2.25, 31, 17.5});
  const auto small = resizeToFit(*image, 16);
  if (small.width > 16 || small.height > 16 || small.width < 1 || small.height < 1) std::abort();
  return 0;
}

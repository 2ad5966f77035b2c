/*
 * Converts whole pictures between straight and premultiplied alpha in place, and shrinks those
 * with a side over a given maximum. Both conversions check the picture's premultiplied flag first
 * and flip it last, so a repeated call changes nothing. Downscaling builds one set of taps per
 * axis, then turns the resampler's averaged rows into bytes, keeping the input's alpha
 * representation.
 */
#include "platform/image/image_ops.h"

#include <algorithm>
#include <cmath>

#include "platform/image/detail/resampler.h"

namespace vf::image {

namespace {

std::uint8_t toByte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

int scaledSide(int side, double scale) {
  return static_cast<int>(std::clamp(std::lround(side * scale), 1L, static_cast<long>(side)));
}

}  // namespace

void premultiply(Image& image) {
  if (image.premultiplied) return;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned alpha = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives (25600 + 127) /
      // 255 = 100.
      image.pixels[i + c] = static_cast<std::uint8_t>((image.pixels[i + c] * alpha + 127) / 255);
    }
  }
  image.premultiplied = true;
}

void unpremultiply(Image& image) {
  if (!image.premultiplied) return;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned alpha = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      const unsigned value = image.pixels[i + c];
      // A colour above its alpha would overflow the byte, hence the cap. The round trip is not
      // exact: 100 at alpha 128 gives (25500 + 64) / 128 = 199, where premultiplying had started
      // from 200.
      image.pixels[i + c] =
          alpha == 0 ? 0
                     : static_cast<std::uint8_t>(std::min((value * 255 + alpha / 2) / alpha, 255u));
    }
  }
  image.premultiplied = false;
}

Image resizeToFit(const Image& image, int maxSide) {
  if (maxSide <= 0 || (image.width <= maxSide && image.height <= maxSide) ||
      !detail::isWellFormed(image)) {
    return image;
  }
  const double scale = static_cast<double>(maxSide) / std::max(image.width, image.height);
  // The longer side lands on maxSide while a thin one is held at 1: 4000 x 1 with maxSide 1000 has
  // scale 0.25 and becomes 1000 x 1.
  const int width = std::min(scaledSide(image.width, scale), maxSide);
  const int height = std::min(scaledSide(image.height, scale), maxSide);

  Image result;
  result.width = width;
  result.height = height;
  result.premultiplied = image.premultiplied;
  result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);

  const auto xs = detail::axisTaps(image.width, 0, width, width);
  const auto ys = detail::axisTaps(image.height, 0, height, height);
  detail::resample(image, xs, ys, [&](int y, float, std::span<const float> row) {
    std::uint8_t* out = result.pixel(0, y);
    for (std::size_t i = 0; i < row.size(); i += 4) {
      const float alpha = row[i + 3];
      // Averaged premultiplied; back to straight alpha when the input was straight.
      const float toOutput = image.premultiplied ? 1.0f : (alpha > 0 ? 255.0f / alpha : 0.0f);
      for (std::size_t c = 0; c < 3; ++c)
        out[i + c] = toByte(row[i + c] * toOutput);
      out[i + 3] = toByte(alpha);
    }
  });
  return result;
}

}  // namespace vf::image
